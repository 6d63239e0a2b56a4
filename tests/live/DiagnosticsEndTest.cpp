/*
 * Exercises how a diagnostics run on a connected FQ11 unit ends. Starting the run records the
 * averaging index from register 9 and sets it to 0. Every way of closing must then write that
 * index back once and clear register 22 once, release the polling-pool references the run took,
 * and leave no session, live flag or window behind. Further tests cover a second start, averaging
 * that cannot be read or set, a unit that stops answering before the end, and a readdressed or
 * replaced unit, where nothing may be written. Requests are counted on GuardTest's simulated
 * instrument, sim.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "app/BackgroundChecks.h"
#include "app/Shutdown.h"
#include "windows/WindowServices.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/UnitTypes.h"
#include "live/DiagnosticsSession.h"
#include "live/FrmDiagnostics.h"
#include "live/LivePasses.h"
#include "platform/SerialPorts.h"
#include "tests/app/GuardFixture.h"
#include "windows/WindowServices.h"

namespace {

// The unit's averaging index at the start. Every ending must leave register 9 back at this value.
constexpr int32_t kAveraging = 4;

// The diagnostics started on a connected densitometer whose averaging index
// is 4 and whose fix bits hold a request.
class DiagnosticsEndTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit({.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12")});
    sim.SetRegister(1, 9, kAveraging);
    sim.SetRegister(1, 256, 0x3);
  }
  void TearDown() override {
    FrmVNLmain::SetSimulatedInstrumentChooser(nullptr);
    GuardTest::TearDown();
  }
  // Register 22 is given request bits after the start so that the ending has something to clear.
  // Requests are then cleared, so WritesOf counts only the writes made by the ending. The ASSERTs
  // return from Start only, not from the calling test.
  void Start() {
    picDiagnostics_Click();
    ASSERT_TRUE(gDiagnosticsLiveActive);
    ASSERT_EQ(sim.Register(1, 9), 0);
    sim.SetRegister(1, 22, 0x108);
    sim.ClearRequests();
  }
  // These are the reference counts of the registers the run polls. Comparing counts taken before
  // the start with counts taken after the end shows that each reference taken was released.
  std::vector<int> PoolCounts() const {
    std::vector<int> counts;
    for (int16_t reg : {256, 261, 263, 264, 265, 286, 287, 295}) counts.push_back(gCommsManager().PoolRefCount(reg));
    return counts;
  }
};

struct EndPath {
  const char* name;
  std::function<void()> end;
};

TEST_F(DiagnosticsEndTest, EveryEndRestoresTheAveragingAndReleasesTheFixBits) {
  // Each entry is one way of ending a running session, covering both window actions and actions
  // taken elsewhere in the program.
  const EndPath paths[] = {
      {"OK", [] { Window<FrmDiagnostics>().BtnOK->click(); }},
      {"title bar", [] { Window<FrmDiagnostics>().close(); }},
      {"abort",
       [this] {
         // An abort is only a flag here. It takes effect at the next live-display update, which
         // must report the abort.
         gAbortRequested = true;
         UpdateDiagnosticsLiveDisplay();
         EXPECT_EQ(dialogs.LastMessage().text, "Diagnostics ABORTED.");
       }},
      {"Window > Close all", [] { ToolWindowCommands::RunMenuItem("MnuCloseAll"); }},
      {"live display start", [] { HideOtherForms(QStringLiteral("LiveDisp")); }},
      {"register load", [] { HideOtherForms(QStringLiteral("DumpLoad")); }},
      {"simulation switch",
       [this] {
         // The answer is queued before the prompt appears. The chooser is replaced by one that
         // does nothing, so switching to simulation opens no dialog.
         dialogs.AnswerMessage(Msg::Yes);  // stop the running view
         FrmVNLmain::SetSimulatedInstrumentChooser([] {});
         Main().MenuItem("MnuSimulate")->trigger();
         EXPECT_TRUE(gSimulationMode);
       }},
      {"new connection", [this] { Connect(QStringLiteral("1"), QStringLiteral("1")); }},
      {"responder chosen", [this] { Comms().CmbResponses_Click(); }},
      {"exit", [] { CleanUpOnExit(); }},
  };
  for (const EndPath& p : paths) {
    SCOPED_TRACE(p.name);
    gDatabase().SetSimulationMode(false);
    gSimulationMode = false;
    if (!gPortOpen) ConnectUnit({.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12")});
    sim.SetRegister(1, 9, kAveraging);
    const std::vector<int> poolBefore = PoolCounts();
    Start();
    p.end();
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.Register(1, 9), kAveraging);
    EXPECT_EQ(sim.Register(1, 22), 0);
    EXPECT_EQ(WritesOf(9), 1);
    EXPECT_EQ(WritesOf(22), 1);
    EXPECT_FALSE(DiagnosticsSession::Running());
    EXPECT_FALSE(gDiagnosticsLiveActive);
    EXPECT_FALSE(WindowVisible<FrmDiagnostics>());
    // The pool is compared only while the port is still open, since several paths close it.
    if (gPortOpen) {
      EXPECT_EQ(PoolCounts(), poolBefore);
    }
    // The port is closed in every round, so each next round reconnects from the same state.
    gCommsManager().ClosePort();
  }
}

TEST_F(DiagnosticsEndTest, ReopenedWindowShowsTheUnitItTalksTo) {
  const QString caption = UnitTypeDescription(kUnitFQ11, true);
  const EndPath paths[] = {
      {"OK", [] { Window<FrmDiagnostics>().BtnOK->click(); }},
      {"title bar", [] { Window<FrmDiagnostics>().close(); }},
      {"Window > Close all", [] { ToolWindowCommands::RunMenuItem("MnuCloseAll"); }},
  };
  for (const EndPath& p : paths) {
    SCOPED_TRACE(p.name);
    Start();
    p.end();
    QCoreApplication::processEvents();
    ASSERT_FALSE(WindowVisible<FrmDiagnostics>());
    ToolWindowCommands::RunMenuItem("MnuDiags");
    FrmDiagnostics& w = Window<FrmDiagnostics>();
    EXPECT_TRUE(w.isVisible());
    // The reopened window must show address 1 and the simulator's default serial number, not
    // blanks left by the earlier close.
    EXPECT_EQ(w.findChild<QLabel*>("LblSlave")->text(), "1");
    EXPECT_EQ(w.findChild<QLabel*>("LblSerial")->text(), QString::number(InstrumentSim::Identity{}.serialNumber));
    EXPECT_EQ(w.barUnitType->Property(com::DISPID_CAPTION).AsText(""), caption);
    // Closing the window again makes the next path start from a hidden window.
    w.BtnOK->click();
  }
}

TEST_F(DiagnosticsEndTest, ALostRestoreIsNamedAndWrittenFirstWhenTheUnitAnswersAgain) {
  Start();
  // The unit stops answering just before the end.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 1000);
  dialogs.messages.clear();
  Window<FrmDiagnostics>().BtnOK->click();
  sim.SetRegister(1, 9, 0);  // none of the writes reached it
  ASSERT_EQ(dialogs.messages.size(), 1) << "one message names both";
  const MessageRequest told = dialogs.LastMessage();
  EXPECT_EQ(told.title, "Communications Error");
  EXPECT_TRUE(told.text.contains("register 22")) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains("register 9")) << told.text.toStdString();
  EXPECT_TRUE(told.text.contains("the unit at address 1 on COM1 (" + SerialPorts::DevicePath("COM1") + ")"))
      << told.text.toStdString();
  EXPECT_TRUE(told.text.contains(QStringLiteral("set back to %1").arg(kAveraging))) << told.text.toStdString();
  // Address 1 stays marked, so the lost restores are retried the next time the unit is written to.
  EXPECT_TRUE(gCommsManager().WriteBackPending(1));

  // Back: the first thing written to it is its averaging.
  sim.ClearFaults();
  sim.ClearRequests();
  // After the faults are cleared, one write to register 22 makes the unit receive 22, 9 and 22 in
  // that order. This covers both held-back restores and the write asked for here, after which
  // nothing is left pending.
  ASSERT_TRUE(gDatabase().SetValue(22, int16_t{0}));
  EXPECT_EQ(sim.Register(1, 9), kAveraging);
  EXPECT_EQ(sim.Register(1, 22), 0) << "the fix and request bits released";
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{22, 9, 22}));
  EXPECT_FALSE(gCommsManager().WriteBackPending(1));
}

TEST_F(DiagnosticsEndTest, SecondStartOnlyBringsTheWindowForward) {
  // A second start must neither read register 9 nor zero it. If it did, the saved index would
  // become the 0 that is now in the unit, and closing would restore 0 instead of 4.
  const std::vector<int> poolBefore = PoolCounts();
  Start();
  const std::vector<int> poolRunning = PoolCounts();
  picDiagnostics_Click();
  ToolWindowCommands::RunMenuItem("MnuDiags");
  EXPECT_EQ(ReadsOf(9) + WritesOf(9), 0);
  EXPECT_EQ(PoolCounts(), poolRunning);
  EXPECT_EQ(gSavedAveragingIndex, kAveraging);
  Window<FrmDiagnostics>().BtnOK->click();
  EXPECT_EQ(PoolCounts(), poolBefore);
  EXPECT_EQ(sim.Register(1, 9), kAveraging);
}

TEST_F(DiagnosticsEndTest, UnreadableAveragingIsNeitherZeroedNorRestored) {
  // A stale saved index from an earlier unit must not be written when register 9 cannot be read
  // for this one.
  gSavedAveragingIndex = 7;  // from an earlier unit
  sim.SetSupported(1, 9, false);
  picDiagnostics_Click();
  ASSERT_TRUE(gDiagnosticsLiveActive);
  Window<FrmDiagnostics>().BtnOK->click();
  EXPECT_EQ(WritesOf(9), 0);
  // Register 22 is still cleared once even though register 9 is left alone.
  EXPECT_EQ(WritesOf(22), 1);
}

// Averaging that cannot be read, or not switched off, stays on: the user is
// told that the values shown are averaged.
TEST_F(DiagnosticsEndTest, AveragingThatCannotBeHeldIsNamed) {
  const struct {
    const char* name;
    bool readFails;
    const char* what;
  } cases[] = {{"read refused", true, "could not be read"}, {"write refused", false, "could not be set to 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    sim.ClearFaults();
    if (c.readFails)
      sim.SetRegisterFault(9, {InstrumentSim::FaultKind::Exception, 4});
    else
      link.afterSend = [this] {
        // Read as usual; the write that follows is refused.
        if (sim.Requests().back().startsWith(QByteArray::fromHex("01030009")))
          sim.SetRegisterFault(9, {InstrumentSim::FaultKind::Exception, 4});
      };
    picDiagnostics_Click();
    // The hook is removed right after the start, so it cannot affect the close.
    link.afterSend = nullptr;
    ASSERT_TRUE(gDiagnosticsLiveActive);
    QStringList texts;
    for (const MessageRequest& m : dialogs.messages) texts << m.text;
    // Exactly one message names register 9's averaging, whichever step failed.
    ASSERT_EQ(texts.filter("output averaging (register 9)").size(), 1) << texts.join("\n").toStdString();
    const QString text = texts.filter("output averaging (register 9)")[0];
    EXPECT_TRUE(text.contains(c.what)) << text.toStdString();
    EXPECT_TRUE(text.contains("the unit at address 1")) << text.toStdString();
    // Faults are cleared before closing, so the close runs normally and the next case starts
    // clean.
    sim.ClearFaults();
    Window<FrmDiagnostics>().BtnOK->click();
  }
}

TEST_F(DiagnosticsEndTest, NothingIsWrittenToAnotherUnit) {
  AddUnit(2, {.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12"), .serialNumber = 777});
  sim.SetRegister(2, 9, 5);
  sim.SetRegister(2, 22, 0x8);
  Start();
  // The session began on unit 1, but the comms manager now talks to address 2. Closing must send
  // neither restore, because both would reach unit 2, yet the session must still end.
  gCommsManager().SetDeviceSlaveAddress(2);
  ToolWindowCommands::RunMenuItem("MnuCloseAll");
  EXPECT_EQ(WritesOf(9) + WritesOf(22), 0);
  EXPECT_EQ(sim.Register(2, 9), 5);
  EXPECT_EQ(sim.Register(2, 22), 0x8);
  EXPECT_FALSE(DiagnosticsSession::Running());
}

TEST_F(DiagnosticsEndTest, ReplacedUnitGetsNothingWritten) {
  Start();
  // The unit at address 1 now reports another type and serial. CheckDeviceChanged must end the run
  // without restoring anything into the new unit.
  sim.SetIdentity(1, {.unitType = kUnitTR21Standard, .serialNumber = 999});
  sim.SetRegister(1, 9, 6);
  sim.ClearRequests();
  ASSERT_TRUE(CheckDeviceChanged());
  EXPECT_EQ(WritesOf(9) + WritesOf(22), 0);
  EXPECT_FALSE(DiagnosticsSession::Running());
  EXPECT_FALSE(WindowVisible<FrmDiagnostics>());
}

}  // namespace
