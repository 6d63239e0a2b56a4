/*
 * Drives BackgroundScheduler by calling its two timer entry points, BkgndChecksTick and CommsTick,
 * and RunDueAsked by hand, with operations that only record their names in calls, so each test
 * compares the recorded order with the order it expects. Global flags choose which single pass a
 * background tick runs and which foreground work holds it back. The onPass hook lets a test call
 * the scheduler again from inside a pass. BackgroundReplyWaitTest connects the program's comms
 * manager to a simulated instrument whose late replies call a hook, so a tick can land in the
 * middle of a transaction.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/BackgroundTimers.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"
#include "windows/LivePacing.h"

namespace {

class BackgroundTimersTest : public IsolatedTest {
 protected:
  // The scheduler is built from Recorders() here; it is declared last, so dbSimulating, calls and
  // onPass already exist when it is built.
  BackgroundTimersTest() : scheduler(Recorders()) {}

  // Every operation records its name, and the pool read reports success. IsSimulationMode returns
  // dbSimulating, which the SetSimulationMode recorder updates, so a mode switch done by the
  // scheduler is what later CommsTicks see.
  BackgroundOperations Recorders() {
    BackgroundOperations ops;
    ops.IsSimulationMode = [this] { return dbSimulating; };
    ops.ReadRegisterPool = [this](const auto&) {
      calls << "ReadRegisterPool";
      return true;
    };
    ops.ClosePort = [this] { calls << "ClosePort"; };
    ops.SetSimulationMode = [this](bool on) {
      dbSimulating = on;
      calls << QString("SetSimulationMode %1").arg(on);
    };
    ops.RunDataLoggingLiveDisplay = [this] { Pass("RunDataLoggingLiveDisplay"); };
    ops.UpdateBoardCfgLiveDisplay = [this] { Pass("UpdateBoardCfgLiveDisplay"); };
    ops.UpdateDiagnosticsLiveDisplay = [this] { Pass("UpdateDiagnosticsLiveDisplay"); };
    ops.CheckForkStartupWarning = [this] { Pass("CheckForkStartupWarning"); };
    return ops;
  }
  // Records the pass, then runs the test's hook, if any, while the scheduler is still inside the
  // pass.
  void Pass(const QString& name) {
    calls << name;
    if (onPass) onPass();
  }

  bool dbSimulating = false;
  QStringList calls;
  std::function<void()> onPass;
  BackgroundScheduler scheduler;
};

// The three live-display flags for one case and the name of the one pass that a tick should then
// run.
struct PriorityCase {
  bool dataLogging, boardCfg, diagnostics;
  const char* expected;
};

}  // namespace

// Each tick runs exactly one pass: data logging comes before board configuration, board
// configuration before diagnostics, and with none active the startup warning check runs. For
// example {false, true, true} gives UpdateBoardCfgLiveDisplay.
TEST_F(BackgroundTimersTest, OnePassPerTickByPriority) {
  const PriorityCase cases[] = {
      {false, false, false, "CheckForkStartupWarning"},  {true, false, false, "RunDataLoggingLiveDisplay"},
      {true, true, true, "RunDataLoggingLiveDisplay"},   {false, true, false, "UpdateBoardCfgLiveDisplay"},
      {false, true, true, "UpdateBoardCfgLiveDisplay"},  {false, false, true, "UpdateDiagnosticsLiveDisplay"},
      {true, false, true, "RunDataLoggingLiveDisplay"},
  };
  for (const PriorityCase& c : cases) {
    // Cleared per case, so each case is checked only against its own tick.
    calls.clear();
    gDataLoggingLiveActive = c.dataLogging;
    gBoardCfgLiveActive = c.boardCfg;
    gDiagnosticsLiveActive = c.diagnostics;
    scheduler.BkgndChecksTick();
    // A logging display's pass begins with the pool's refresh.
    const QStringList expected =
        c.dataLogging ? QStringList{"ReadRegisterPool", c.expected} : QStringList{c.expected};
    // The streamed flags name the failing case.
    EXPECT_EQ(calls, expected) << c.dataLogging << c.boardCfg << c.diagnostics;
  }
}

// While any of the four foreground flags is set, a tick runs nothing and leaves the pending switch
// out of simulation pending. The first free tick then does the switch and also runs its pass.
TEST_F(BackgroundTimersTest, SuspendedWhileForegroundWorkRuns) {
  gLeaveSimulationPending = true;
  gSimulationMode = true;
  // Each flag is set alone and cleared before the next, so each one is shown to hold back the tick
  // by itself.
  for (bool* flag : {&gBoardResetting, &gBusy, &gLoadInProgress, &gDumpInProgress}) {
    *flag = true;
    scheduler.BkgndChecksTick();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(gLeaveSimulationPending);
    *flag = false;
  }
  // The first tick after the work ends completes the switch and runs one pass.
  gConnectedUnit().Identify();
  QObject heard;  // the recorder goes with the test
  // Records gSimulationMode at the moment the identification is shown. "sim=0" in the expected
  // list shows the mode was already off by then.
  QObject::connect(&gConnectedUnit(), &ConnectedUnit::IdentificationShown, &heard,
                   [this] { calls << QString("IdentificationShown sim=%1").arg(gSimulationMode); });
  scheduler.BkgndChecksTick();
  EXPECT_EQ(calls, QStringList({"ClosePort", "SetSimulationMode 0", "IdentificationShown sim=0",
                                "CheckForkStartupWarning"}));
  EXPECT_FALSE(gLeaveSimulationPending);
  EXPECT_FALSE(gSimulationMode);
  // After the switch the unit is no longer identified.
  EXPECT_FALSE(gConnectedUnit().Identified());
}

// The foreground flags do not stop the comms tick; only IsSimulationMode does. Completing a switch
// out of simulation turns it back on through the SetSimulationMode recorder.
TEST_F(BackgroundTimersTest, CommsTickReadsThePoolOnlyOutsideSimulation) {
  gBusy = gLoadInProgress = true;  // no guard but simulation
  scheduler.CommsTick();
  EXPECT_EQ(calls, QStringList{"ReadRegisterPool"});
  // dbSimulating is what the IsSimulationMode recorder returns.
  dbSimulating = true;
  calls.clear();
  scheduler.CommsTick();
  EXPECT_TRUE(calls.isEmpty());
  gBusy = gLoadInProgress = false;
  gSimulationMode = gLeaveSimulationPending = true;
  // Completes the pending switch, which calls SetSimulationMode(false) and so clears dbSimulating.
  scheduler.BkgndChecksTick();  // back to the actual board
  // Drops the switch's own records, so only the next comms tick is compared.
  calls.clear();
  scheduler.CommsTick();
  EXPECT_EQ(calls, QStringList{"ReadRegisterPool"});
}

// Ticks that arrive during a pass are not run inside it. Each one is run once after the pass ends,
// even if it fired twice. The expected list shows the waiting comms tick's pool read first, then
// the single extra pass.
TEST_F(BackgroundTimersTest, TicksNeverNestAndTheirWorkRunsWhenThePassEnds) {
  int passes = 0;
  onPass = [&] {
    EXPECT_TRUE(scheduler.InBkgndChecksTick());
    EXPECT_FALSE(scheduler.InCommsTick());
    // Only the first pass fires ticks. The deferred pass returns here, so no further ticks are
    // queued.
    if (passes++ > 0) return;
    // Both timers fire while the pass processes events, one of them twice.
    scheduler.BkgndChecksTick();
    scheduler.CommsTick();
    scheduler.BkgndChecksTick();
    EXPECT_EQ(calls, QStringList{"CheckForkStartupWarning"}) << "nothing nested";
  };
  scheduler.BkgndChecksTick();
  EXPECT_EQ(calls, QStringList({"CheckForkStartupWarning", "ReadRegisterPool", "CheckForkStartupWarning"}));
  EXPECT_FALSE(scheduler.InBkgndChecksTick());
  onPass = nullptr;
  scheduler.BkgndChecksTick();
  // With the hook cleared, a plain tick adds one pass to the two already recorded: 2 + 1 = 3.
  EXPECT_EQ(calls.count("CheckForkStartupWarning"), 3);
}

// WaitForNextWholeSecond moves the fake clock on until its whole second is past gLastTickTime,
// then stores that second. At 12:00:00.100 the start second is 43200, so it waits for 43201. At
// 23:59:59.500 the start second is 86399, and the next whole second wraps to 0 at midnight.
TEST_F(BackgroundTimersTest, PacedStepWaitsForTheNextWholeSecondOfTheClock) {
  const struct {
    QTime start;
    float expected;
  } cases[] = {
      {QTime(12, 0, 0, 100), 43201.0f},
      {QTime(12, 0, 0, 990), 43201.0f},
      {QTime(23, 59, 59, 500), 0.0f},  // across midnight
  };
  for (const auto& c : cases) {
    FakeClock clock(QDateTime(QDate(2026, 1, 1), c.start), 100);
    // Integer division drops the milliseconds before the conversion, so gLastTickTime holds the
    // start's whole second.
    gLastTickTime = static_cast<float>(c.start.msecsSinceStartOfDay() / 1000);
    WaitForNextWholeSecond();
    EXPECT_EQ(gLastTickTime, c.expected);
    // The clock itself has moved to that second: 43201 % 60 = 1.
    EXPECT_EQ(clock.Now().time().second(), static_cast<int>(c.expected) % 60);
  }
  // A step that starts in a new second goes on at once.
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0, 5)), 100);
  // 8:00:05 is second 28805, one past the stored 28804. The wait therefore returns at once and
  // stores 28805 without moving the clock.
  gLastTickTime = 28804.0f;
  WaitForNextWholeSecond();
  EXPECT_EQ(gLastTickTime, 28805.0f);
  EXPECT_EQ(clock.Now().time(), QTime(8, 0, 5));
}

namespace {

// The scheduler with the program's comms manager on a line whose replies come
// late, so that a tick can fall due while a reply is awaited (a reply wait
// lets window events through, and with them the timers).
class BackgroundReplyWaitTest : public BackgroundTimersTest {
 protected:
  // Before the port opens, the simulated slave is added and the link is set as the control. The
  // reply-wait hook forwards to onReplyWait, so each test decides what happens during a wait. The
  // simulator's requests are cleared at the end, so tests start from none.
  void SetUp() override {
    BackgroundTimersTest::SetUp();
    CCommsManager& comms = gCommsManager();
    comms.Init();
    comms.SetControlProvider([this] { return &link; });
    sim.AddSlave(1);
    ASSERT_TRUE(comms.OpenPort(1));
    comms.SetDeviceSlaveAddress(1);
    comms.SetReplyWaitHook([this] {
      if (onReplyWait) onReplyWait();
    });
    sim.ClearRequests();
  }
  // The hook is removed before the port closes, so no test lambda runs during the close. The
  // remaining set-up is undone in reverse.
  void TearDown() override {
    gCommsManager().SetReplyWaitHook(nullptr);
    gCommsManager().ClosePort();
    gCommsManager().SetControlProvider(nullptr);
    BackgroundTimersTest::TearDown();
  }
  // One read of the unit, its reply 300 ms late.
  void LateRead() {
    // The next request's reply comes late, so the read waits and calls the reply-wait hook.
    sim.QueueFault({InstrumentSim::FaultKind::LateReply, 300});
    CCommsManager::ValueArray values{0};
    gCommsManager().ReadRegisters(1, 30, 1, values, true);
  }

  // clock and sim are declared before link, because link is built from both.
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
  std::function<void()> onReplyWait;
};

}  // namespace

// Whichever timer fires during the other's reply wait, its work is deferred until the running work
// ends, and then both are done with nothing left due.
TEST_F(BackgroundReplyWaitTest, WorkThatFallsDueDuringAReplyWaitRunsWhenTheWaitEnds) {
  const struct {
    const char* tickDuring;  // the work whose reply wait the other timer meets
    QStringList expected;
  } cases[] = {
      {"pool refresh", {"ReadRegisterPool begins", "ReadRegisterPool ends", "UpdateBoardCfgLiveDisplay begins",
                        "UpdateBoardCfgLiveDisplay ends"}},
      {"pass", {"UpdateBoardCfgLiveDisplay begins", "UpdateBoardCfgLiveDisplay ends", "ReadRegisterPool begins",
                "ReadRegisterPool ends"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tickDuring);
    const bool duringPool = QString(c.tickDuring) == "pool refresh";
    // A scheduler of its own for each case, whose pool read and board-configuration display each
    // do a late read.
    BackgroundOperations ops = Recorders();
    ops.ReadRegisterPool = [&](const auto&) {
      calls << "ReadRegisterPool begins";
      LateRead();
      calls << "ReadRegisterPool ends";
      return true;
    };
    ops.UpdateBoardCfgLiveDisplay = [&] {
      calls << "UpdateBoardCfgLiveDisplay begins";
      LateRead();
      calls << "UpdateBoardCfgLiveDisplay ends";
    };
    BackgroundScheduler live(ops);
    // With board configuration live and no data logging, a background tick's pass is
    // UpdateBoardCfgLiveDisplay with no pool read before it.
    gBoardCfgLiveActive = true;
    calls.clear();
    int fired = 0;
    // Only the first reply wait fires the other timer. The deferred work's own late read reaches
    // this hook again and returns here.
    onReplyWait = [&] {
      if (fired++ > 0) return;
      if (duringPool)
        live.BkgndChecksTick();
      else
        live.CommsTick();
    };
    if (duringPool)
      live.CommsTick();
    else
      live.BkgndChecksTick();
    EXPECT_EQ(calls, c.expected);
    // Nothing is left due after the deferred work has run.
    EXPECT_FALSE(live.CommsDue());
    EXPECT_FALSE(live.BkgndChecksDue());
    onReplyWait = nullptr;
  }
  // Clears the global flag for later tests.
  gBoardCfgLiveActive = false;
}

// While the live display logs, its passes each begin with the pool's refresh
// (a refresh between two passes would be in no record) and follow one
// another from the event loop, each paced by its own whole-second wait.
TEST_F(BackgroundTimersTest, ALoggingDisplaysPassesBeginWithThePoolAndFollowOneAnother) {
  // While data logging is live, a comms tick leaves the pool read to the next pass. Each pass
  // reads the pool first, then asks through RunDueSoon for the next pass, which RunDueAsked runs.
  // Stopping the display during a pass stops that request.
  int asked = 0;
  BackgroundOperations ops = Recorders();
  // Counts the requests instead of scheduling a call.
  ops.RunDueSoon = [&] { ++asked; };
  BackgroundScheduler live(ops);
  gDataLoggingLiveActive = true;
  live.CommsTick();
  EXPECT_TRUE(calls.isEmpty()) << "the pool waits for the pass";
  live.BkgndChecksTick();
  EXPECT_EQ(calls, QStringList({"ReadRegisterPool", "RunDataLoggingLiveDisplay"}));
  EXPECT_EQ(asked, 1);
  calls.clear();
  // Clears the logging flag while the pass runs, so that pass must not ask for another.
  onPass = [] { gDataLoggingLiveActive = false; };  // Stop during the pass
  live.RunDueAsked();
  EXPECT_EQ(calls, QStringList({"ReadRegisterPool", "RunDataLoggingLiveDisplay"}));
  EXPECT_EQ(asked, 1) << "no pass after the display stopped";
  // The stopped display leaves no background work due.
  EXPECT_FALSE(live.BkgndChecksDue());
  onPass = nullptr;
}

// Ticks that fall due during a read made outside the scheduler run nothing inside that read. They
// make a single RunDueSoon request, which runs the pool read and the pass once.
TEST_F(BackgroundReplyWaitTest, WorkThatFallsDueDuringAnotherTransactionRunsWhenItIsOver) {
  int asked = 0;
  BackgroundOperations ops = Recorders();
  ops.RunDueSoon = [&] { ++asked; };
  BackgroundScheduler live(ops);
  gDataLoggingLiveActive = true;
  // The user's own read: both timers fire, twice each, during its reply wait.
  onReplyWait = [&] {
    live.BkgndChecksTick();
    live.CommsTick();
  };
  // The read is made outside any tick, and each of its reply waits fires both timers.
  LateRead();
  onReplyWait = nullptr;
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(asked, 1) << "one call is asked for, however many ticks fell due";
  // Runs the work that fell due during the read.
  live.RunDueAsked();
  EXPECT_EQ(calls, QStringList({"ReadRegisterPool", "RunDataLoggingLiveDisplay"}));
}
