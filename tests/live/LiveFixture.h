#pragma once
// The live display's logic on the shipped register database and the global
// comms manager, connected to simulated instruments through an in-process
// line on a fake clock. Window hooks record what the logic asks of them.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"

class LiveTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ResetLiveSlots();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
    gCommsManager().SetControlProvider([this] { return &link; });
    gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
    gConnectedUnit().SetSoftwareVersion(108);
    live.hooks.LogSettings = [this] { return settings; };
    live.hooks.Responders = [this] { return responders; };
    live.hooks.ReadAnalogueOutputSetup = [this](int16_t row) {
      outputReads.push_back({row, gCommsManager().GetDeviceSlaveAddress()});
      if (abortDuringOutputRead) gAbortRequested = true;
    };
    live.hooks.HideOtherForms = [this](const QString& keep) { hidden << keep; };
    live.hooks.FocusSlaveBox = [this](int box) { focusedBox = box; };
    live.hooks.ShowLogSetup = [this] { ++setupShown; };
    live.hooks.HideWindow = [this] { ++windowHidden; };
    live.hooks.OpenLog = [this](const QString& file, bool append) { opens.push_back({file, append}); };
    live.hooks.CloseLog = [this] { ++closes; };
    live.hooks.ConvertToNotepad = [this](const QString& file) { converted << file; };
    live.hooks.LogSample = [this] { ++samples; };
    live.hooks.GraphVisible = [this] { return graphVisible; };
    live.hooks.PlotGraphValue = [this](const QVariant& v) { plotted << v; };
    live.form.slave[0] = QStringLiteral("1");
  }
  void TearDown() override {
    // Workbooks handed to the desktop.
    for (const QString& file : shell.opened) QFile::remove(file);
    CloseLiveLog();
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  // Simulation: every read answered from the database's simulated values.
  void Simulate() {
    gSimulationMode = true;
    gDatabase().SetSimulationMode(true);
    InitPool();
  }

  // Devices at the addresses, the port open and the first one addressed.
  void ConnectUnits(std::initializer_list<uint8_t> addresses) {
    for (uint8_t a : addresses) sim.AddSlave(a);
    ASSERT_TRUE(gCommsManager().OpenPort(1));
    gCommsManager().SetDeviceSlaveAddress(*addresses.begin());
    ASSERT_TRUE(gCommsManager().EstablishDeviceByteOrderAndRegSize());
    InitPool();
    sim.ClearRequests();
  }

  static void InitPool() {
    std::vector<bool> valid(CDatabase::kRegisterCount, false);
    std::vector<uint8_t> types(CDatabase::kRegisterCount, 0);
    gDatabase().GetRegisterMapDetails(valid, types);
    gCommsManager().InitRegisterPool(CDatabase::kRegisterCount, valid, types);
  }

  void SetFloat(uint8_t address, int reg, float value) {
    int32_t image = 0;
    std::memcpy(&image, &value, sizeof image);
    sim.SetRegister(address, reg, image);
  }

  // A slot showing a quantity, as the user's choice leaves it.
  void Choose(int slot, const QString& name, int16_t reg) {
    live.form.quantity[slot] = name;
    gLiveRegister[slot] = reg;
    gLiveUnitsRegister[slot] = -1;
  }

  // The (slave, register) of each read request on the line.
  std::vector<std::pair<int, int>> Reads() const {
    std::vector<std::pair<int, int>> out;
    for (const QByteArray& q : sim.Requests())
      if (q.size() > 3 && q[1] == 3) out.emplace_back(uint8_t(q[0]), (uint8_t(q[2]) << 8) | uint8_t(q[3]));
    return out;
  }

  ScriptedDialogs dialogs;
  RecordingShell shell;
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
  LiveDisplay live;

  LiveLogSettings settings;
  QStringList responders{QStringLiteral("1")};
  bool abortDuringOutputRead = false;
  bool graphVisible = false;
  std::vector<std::pair<int, int>> outputReads;  // (row, slave addressed)
  QStringList hidden;
  int focusedBox = -1;
  int setupShown = 0;
  int windowHidden = 0;
  std::vector<std::pair<QString, bool>> opens;
  int closes = 0;
  QStringList converted;
  int samples = 0;
  QVariantList plotted;
};
