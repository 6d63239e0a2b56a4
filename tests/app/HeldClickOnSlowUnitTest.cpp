// A launcher picture clicked while the main window's poll awaits the reply
// of a unit that answers every request 1.2 s late: the click is held, and
// acted on as that wait ends, before the poll's next request; its window
// opens once the command's own requests are answered, with none of the
// poll's among them. The main window's timers and the scheduler's retry fire
// at every turn of the event loop once their time has come on the fake clock,
// the retry at the first turn after it was asked: a loaded machine's timing.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QTimer>
#include <QTimerEvent>
#include <vector>

#include "app/ToolWindowCommands.h"
#include "app/UnitSilence.h"
#include "live/FrmLiveDisp.h"
#include "registertools/FrmDumpLoad.h"
#include "support/WindowSystemInput.h"
#include "tests/app/GuardFixture.h"

namespace {

constexpr int kLateMs = 1200;
// The pool's two runs (more than a run's reach apart) and the register of
// the main window's check.
constexpr int kFirstPooled = 27;
constexpr int kSecondPooled = 140;
constexpr int kStatus = 256;

class HeldClickOnSlowUnitTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit({.unitType = kUnitVS31Quellmont});
    Main().show();
    InstallUnitSilenceWatch();  // reply waits let window events through, input held
    clock.SetStep(0);
    link.SetPacing(9600);
    CCommsManager& comms = gCommsManager();
    ASSERT_TRUE(comms.AddRegisterToPool(kFirstPooled));
    ASSERT_TRUE(comms.AddRegisterToPool(kSecondPooled));
    sim.SetSlow(kLateMs);
    // The program learns the unit's pace from its first late reply.
    CCommsManager::ValueArray values{0};
    ASSERT_TRUE(comms.ReadRegisters(1, 47, 1, values));
    QObject::connect(&turn_, &QTimer::timeout, [this] { FireDueTimers(); });
    turn_.start(0);
  }
  void TearDown() override {
    turn_.stop();
    sim.SetSlow(0);
    GuardTest::TearDown();
  }

  // The first register of each request from the n-th on.
  std::vector<int> RegistersFrom(int n) const {
    std::vector<int> regs;
    const auto requests = sim.Requests();
    for (size_t i = static_cast<size_t>(n); i < requests.size(); ++i)
      regs.push_back((uint8_t(requests[i][2]) << 8) | uint8_t(requests[i][3]));
    return regs;
  }

 private:
  // Posted, not processed here: they run in the turn under way, also one
  // nested in a reply wait or a command.
  void FireDueTimers() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QList<QObject*> due = dispatcher->children();  // the single shots: the retry
    if (clock.PeekMs() >= nextTickMs_) {
      nextTickMs_ = clock.PeekMs() + 1000;
      due << Main().findChild<QTimer*>("tmrComms") << Main().findChild<QTimer*>("tmrBkgndChecks");
    }
    for (QObject* timer : due)
      for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(timer))
        QCoreApplication::postEvent(timer, new QTimerEvent(t.timerId));
  }

  QTimer turn_;
  qint64 nextTickMs_ = 0;
};

}  // namespace

TEST_F(HeldClickOnSlowUnitTest, ALauncherClickedDuringThePollsWaitOpensItsWindowBeforeThePollAsksAgain) {
  const struct {
    const char* picture;
    bool (*windowOpen)();
  } launchers[] = {
      {"picRegisterDumpLoad", WindowVisible<FrmDumpLoad>},
      {"picDataLogging", WindowVisible<FrmLiveDisp>},
  };
  const struct {
    const char* name;
    int reg;
  } waits[] = {
      {"the pool's first request", kFirstPooled},
      {"the main window's check", kStatus},
  };
  // What the command asks before its window opens: the alarm check's status
  // and the unit type (the device check: 61, with 62 beside it).
  const std::vector<int> commandsOwn{kStatus, 61};
  for (const auto& launcher : launchers) {
    for (const auto& wait : waits) {
      SCOPED_TRACE(std::string(launcher.picture) + " clicked during " + wait.name);
      AlarmPollDue();
      sim.ClearRequests();
      int requestsAtClick = -1;
      link.afterSend = [&] {
        const QByteArray last = sim.Requests().back();
        const int first = (uint8_t(last[2]) << 8) | uint8_t(last[3]);
        if (requestsAtClick >= 0 || wait.reg < first || wait.reg >= first + uint8_t(last[5])) return;
        requestsAtClick = sim.RequestCount();
        WindowSystemInput::PostClick(Main().findChild<QWidget*>(launcher.picture));
      };
      int requestsAtLaunch = -1;
      qint64 launchMs = -1;
      qint64 openMs = -1;
      std::vector<int> askedByCommand;
      bool openedByCommand = false;
      FrmVNLmain::SetLauncherCommandHandler([&](LauncherCommand command) {
        requestsAtLaunch = sim.RequestCount();
        launchMs = clock.PeekMs();
        ToolWindowCommands::Run(command);
        openMs = clock.PeekMs();
        askedByCommand = RegistersFrom(requestsAtLaunch);
        openedByCommand = launcher.windowOpen();
      });
      for (int i = 0; i < 1000 && requestsAtLaunch < 0; ++i) {
        clock.Advance(10);
        QCoreApplication::processEvents();
      }
      ASSERT_GE(requestsAtClick, 0) << "the click came during the wait";
      ASSERT_GE(requestsAtLaunch, 0) << "the click acted";
      EXPECT_EQ(requestsAtLaunch, requestsAtClick) << "no request between the wait's end and the command";
      EXPECT_EQ(askedByCommand, commandsOwn) << "only the command's own requests before its window opens";
      EXPECT_TRUE(openedByCommand);
      EXPECT_LT(openMs - launchMs, static_cast<qint64>(commandsOwn.size()) * (kLateMs + 100));
      // The poll goes on afterwards: the rest of the pool, then the check.
      for (int i = 0; i < 1000 && sim.RequestCount() < requestsAtLaunch + 5; ++i) {
        clock.Advance(10);
        QCoreApplication::processEvents();
      }
      const std::vector<int> after = RegistersFrom(requestsAtLaunch + static_cast<int>(commandsOwn.size()));
      ASSERT_GE(after.size(), 2u);
      if (wait.reg == kFirstPooled) {
        EXPECT_EQ(std::vector<int>(after.begin(), after.begin() + 2), (std::vector<int>{kSecondPooled, kStatus}))
            << "the pool's refresh goes on where it gave way";
      }
      link.afterSend = nullptr;
      if (FrmDumpLoad* dump = ExistingWindow<FrmDumpLoad>()) dump->hide();
      if (FrmLiveDisp* live = ExistingWindow<FrmLiveDisp>()) live->hide();
    }
  }
  ToolWindowCommands::Install();
}
