#pragma once
// A connected unit on the simulated instrument, the main window, and the
// tool-window commands with their device operations recorded.
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "app/FrmVNLmain.h"
#include "app/ToolWindowCommands.h"
#include "base/Globals.h"
#include "connection/ConnectionFixture.h"
#include "device/ConnectedUnit.h"
#include "platform/Clock.h"

class GuardTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    ToolWindowCommands::SetOperations({[this] {
                                         ++boardReads;
                                         if (abortBoardRead) gAbortRequested = true;
                                       },
                                       [this] { ++detailReads; }, [this] { ++healthChecks; }});
    ToolWindowCommands::Install();
  }
  void TearDown() override {
    // What a test hooked into the line and the comms manager goes with it.
    link.afterSend = nullptr;
    CCommsManager& comms = gCommsManager();
    comms.SetReplyWaitHook(nullptr);
    comms.SetReplyWaitEndHook(nullptr);
    comms.SetSilenceObserver(nullptr);
    comms.SetNoReplyObserver(nullptr);
    comms.SetDeviceGoneObserver(nullptr);
    FrmVNLmain::SetLauncherCommandHandler(nullptr);
    FrmVNLmain::SetMenuCommandHandler(nullptr);
    ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
    ConnectionTest::TearDown();
  }

  // Unit at slave 1, connected through the connection window; requests and
  // messages of the connection forgotten.
  void ConnectUnit(InstrumentSim::Identity identity = {}) {
    AddUnit(1, identity);
    Connect(QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(gPortOpen);
    ASSERT_TRUE(gConnectedUnit().Identified());
    ASSERT_EQ(Comms().CmbResponses->currentText(), "1");
    Comms().hide();
    gLastAlarmCheckTime = static_cast<float>(Clock::Timer());  // no alarm poll unless a test asks for one
    sim.ClearRequests();
    dialogs.messages.clear();
  }

  // Requests of function 3 (read) or 16 (write) that start at the register.
  int Requests(int function, int reg) const {
    int n = 0;
    for (const QByteArray& r : sim.Requests())
      if (r.size() >= 4 && uint8_t(r[1]) == function && ((uint8_t(r[2]) << 8) | uint8_t(r[3])) == reg) ++n;
    return n;
  }
  // Read requests that asked for the register (and not `without`): a
  // register read alone is asked with a neighbour, whose next read then takes
  // its value.
  int ReadsOf(int reg, int without = -1) const {
    const int perRegister = gCommsManager().GetDeviceRegSize() == 1 ? 1 : 2;
    int n = 0;
    for (const QByteArray& r : sim.Requests()) {
      if (r.size() < 6 || uint8_t(r[1]) != 3) continue;
      const int first = (uint8_t(r[2]) << 8) | uint8_t(r[3]);
      const int count = ((uint8_t(r[4]) << 8) | uint8_t(r[5])) / perRegister;
      const auto asks = [&](int k) { return k >= first && k < first + count; };
      n += asks(reg) && !asks(without) ? 1 : 0;
    }
    return n;
  }
  // The first register of each write request, in order.
  std::vector<int> WrittenRegisters() const {
    std::vector<int> regs;
    for (const QByteArray& r : sim.Requests())
      if (r.size() >= 4 && uint8_t(r[1]) == 16) regs.push_back((uint8_t(r[2]) << 8) | uint8_t(r[3]));
    return regs;
  }
  int WritesOf(int reg) const { return Requests(16, reg); }

  // The next alarm check polls the device (its 5 s have passed).
  static void AlarmPollDue() { gLastAlarmCheckTime = static_cast<float>(Clock::Timer() - 6); }

  int boardReads = 0;
  int detailReads = 0;
  int healthChecks = 0;
  bool abortBoardRead = false;
};
