#pragma once
// The shipped register database and a simulated instrument reached through
// an in-process line on a fake clock: every register the database knows
// holds its simulated base value (fixed, without variance), the identity
// registers say the unit type and version, and a dump file is written
// from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstring>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "registertools/DumpFiles.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/ShippedDatabase.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"

class DumpSimTest : public IsolatedTest, protected DumpFiles {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // Dates in value cells follow the locale's short date format.
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gDatabase().SetSimulationMode(false);
    gCommsManager().Init();
    gCommsManager().SetControlProvider([this] { return &link; });
    gTextManager().Init();
    gModbusErrorCount = 0;
  }
  void TearDown() override {
    gTextManager().CloseRegDumpFile();
    gTextManager().Init();
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
    gDatabase().Init();
    gModbusErrorCount = 0;
    QLocale::setDefault(savedLocale_);
    IsolatedTest::TearDown();
  }

  // A unit of the type and version at slave address 1, the port open.
  void Connect(int32_t unitType, int16_t softwareVersion) {
    gCommsManager().ClosePort();
    sim.AddSlave(1);
    // Identified as the unit it is, so the database's applicability holds.
    gConnectedUnit().SetUnitType(unitType);
    gConnectedUnit().SetSoftwareVersion(softwareVersion);
    FillFromDatabase();
    InstrumentSim::Identity identity;
    identity.unitType = unitType;
    identity.softwareVersion =
        QStringLiteral("V%1.%2").arg(softwareVersion / 100).arg(softwareVersion % 100, 2, 10, QChar(u'0'));
    sim.SetIdentity(1, identity);
    ASSERT_TRUE(gCommsManager().OpenPort(1));
    gCommsManager().SetDeviceSlaveAddress(1);
    ASSERT_TRUE(gCommsManager().EstablishDeviceByteOrderAndRegSize());
    sim.ClearRequests();
  }

  // A register's value as a float register holds it.
  void SetFloat(int reg, float value) {
    int32_t image = 0;
    std::memcpy(&image, &value, sizeof image);
    sim.SetRegister(1, reg, image);
  }
  void SetText(int reg, const QString& text, int registers) {
    const QByteArray bytes = text.leftJustified(4 * registers, u' ', true).toLatin1();
    for (int i = 0; i < registers; ++i) sim.SetRegister(1, reg + i, InstrumentSim::TextRegister(bytes.mid(4 * i, 4)));
  }
  // Every read of the register answered with an exception.
  void FailReads(int reg) { sim.SetSupported(1, reg, false); }

  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }

  FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};

 private:
  void FillFromDatabase() {
    CDatabase& db = gDatabase();
    for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
      const RegisterLocation* loc = db.Location(r);
      if (!loc || loc->Availability == 0 || loc->SimBaseValue.isNull()) continue;
      const int n = CDatabase::RegistersPerValue(loc->CommsType);
      if (n > 1 || loc->DisplayType == kDisplayText || loc->DisplayType == kDisplayPacked) {
        SetText(r, loc->SimBaseValue.toString(), n);
      } else if (const std::optional<double> value = ToDouble(loc->SimBaseValue)) {
        if (loc->DisplayType == kDisplayFloat)
          SetFloat(r, static_cast<float>(*value));
        else
          sim.SetRegister(1, r, UnsignedImage(*value));
      }
    }
  }

  // A value above the signed range (a bit mask) as its 32-bit image.
  static int32_t UnsignedImage(double value) {
    if (const std::optional<int32_t> v = ToInt32(value)) return *v;
    return value >= 0 && value < 4294967296.0 ? static_cast<int32_t>(static_cast<uint32_t>(value)) : 0;
  }

  QLocale savedLocale_;
};
