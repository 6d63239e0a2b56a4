#pragma once
// A comms manager wired to a simulated instrument through an in-process line
// on a fake clock: no real waiting, every request recorded.
#include <QDir>
#include <QFile>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"

class ModbusSimTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    comms.Init();
    comms.SetControlProvider([this] { return &link; });
    sim.AddSlave(1);
  }
  void TearDown() override {
    gDatabase().SetSimulationMode(false);
    IsolatedTest::TearDown();
  }

  // Opens the port and makes the device answer as asked, probed like a connection does.
  void Connect(bool registers32, bool littleEndian) {
    sim.SetRegisters32(1, registers32);
    sim.SetLittleEndian(1, littleEndian);
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    sim.ClearRequests();
  }

  QByteArray Log() const {
    QFile f(gErrorLogPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The wire form of a frame written as hex bytes ("01 03 00 00"), CRC appended.
  static QByteArray Frame(const char* hex) { return InstrumentSim::WithCrc(QByteArray::fromHex(hex)); }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
  CCommsManager comms;
};
