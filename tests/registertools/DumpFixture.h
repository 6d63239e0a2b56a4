#pragma once
// A register map of a few registers of every kind (tests/data/dump_fixture.vdb),
// answered by simulation with fixed values, and a dump file to write into.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/Globals.h"
#include "base/Services.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "registertools/DumpFiles.h"
#include "support/TestEnvironment.h"

class DumpFixture : public IsolatedTest, protected DumpFiles {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gDatabase().Init();
    ASSERT_TRUE(gDatabase().ImportDatabase(VARNEL_TEST_DATA_DIR "/dump_fixture.vdb"));
    gDatabase().SetSimulationMode(true);
    gTextManager().Init();
    SetUnit(kUnitLegacy, 108);
  }
  void TearDown() override {
    gTextManager().CloseRegDumpFile();
    gTextManager().Init();
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  static void SetUnit(int32_t unitType, int16_t softwareVersion) {
    gConnectedUnit().SetUnitType(unitType);
    gConnectedUnit().SetSoftwareVersion(softwareVersion);
  }
  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }
  // Opens "dump.txt" with the cell format; Written() closes it and gives its bytes.
  void Create(bool tabSeparated = true) {
    gTextManager().SetExcelFormat(tabSeparated);
    ASSERT_TRUE(gTextManager().CreateRegDumpFile(Path("dump.txt")));
  }
  QByteArray Written() {
    EXPECT_TRUE(gTextManager().CloseRegDumpFile());
    return Read(Path("dump.txt"));
  }
};
