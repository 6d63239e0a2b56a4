/*
 * Drives the background checks against a simulated instrument and real windows: the alarm poll and
 * its five-second pacing, lost-lock reporting, the device-changed check and the fork start-up
 * notice. Each test connects a unit through the GuardTest fixture, writes the simulated status
 * register, then calls the check and inspects the alert windows, the request log and the globals
 * the checks leave behind. Error windows are answered by a timer that fires while a check runs its
 * own event loop.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <memory>

#include "app/BackgroundChecks.h"
#include "app/FrmAlert.h"
#include "app/ToolWindowCommands.h"
#include "app/frmForkInStartupWarning.h"
#include "configuration/FrmBoardCfg.h"
#include "device/ConnectedUnit.h"
#include "live/FrmDiagnostics.h"
#include "platform/Cursor.h"
#include "registertools/FrmDumpLoad.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmError.h"
#include "windows/WindowServices.h"

namespace {

constexpr int kStatus = 256;
constexpr int32_t kLock = 1;

class BackgroundChecksTest : public GuardTest {
 protected:
  // The cast keeps patterns with bit 31 set, such as 0x80000000, intact in the signed register
  // value.
  void SetStatus(uint32_t status) { sim.SetRegister(1, kStatus, static_cast<int32_t>(status)); }
  // AlarmPollDue is called before each check so that every Poll really reads the status instead of
  // waiting out the five-second gap.
  void Poll(uint32_t status) {
    SetStatus(status);
    AlarmPollDue();
    CheckTransducerAlarms();
  }
  static FrmAlert& Alert() { return Window<FrmAlert>(); }
  // The error window's messages, each with the caption of its OK button while shown; each is answered with OK.
  // Answers the next error window with OK (watched on a timer while the check processes events).
  void AnswerErrorWindows() {
    // The timer is made once and reused, but it is started again on each call because
    // RecordErrorWindow stops it, so each call answers at most one error window.
    if (!watcher_) {
      watcher_ = std::make_unique<QTimer>();
      watcher_->setInterval(1);
      QObject::connect(watcher_.get(), &QTimer::timeout, [this] { RecordErrorWindow(); });
    }
    watcher_->start();
  }
  void RecordErrorWindow() {
    FrmError* error = ExistingWindow<FrmError>();
    if (!error || !error->isVisible()) return;
    // Stopping before the click keeps a later tick from recording or clicking the same window a
    // second time.
    watcher_->stop();
    errorWindows << error->windowTitle() + "|" + error->LblError->text() + "|" + error->BtnOK->text();
    error->BtnOK->click();
  }
  QStringList errorWindows;
  std::unique_ptr<QTimer> watcher_;
};

}  // namespace

TEST_F(BackgroundChecksTest, AlarmMasksDecideTheLabels) {
  ConnectUnit();
  Main().show();
  struct Case {
    uint32_t status;
    bool limits;
    bool system;
  };
  // Each row holds kLock so that no lost-lock error interferes, and the expectations sort single
  // bits into limits, system or neither (0x100000 shows no line). The last row combines enough
  // bits to show both lines.
  const Case cases[] = {
      {kLock, false, false},
      {kLock | 0x4, true, false},         {kLock | 0x8, true, false},
      {kLock | 0x10, true, false},        {kLock | 0x10000, true, false},
      {kLock | 0x200000, true, false},    {kLock | 0x400000, true, false},
      {kLock | 0x2000, false, true},      {kLock | 0x4000, false, true},
      {kLock | 0x8000, false, true},      {kLock | 0x800000, false, true},
      {0x80000000u | kLock, false, true}, {kLock | 0x100000, false, false},
      {kLock | 0x2 | 0x20 | 0x40 | 0x80 | 0x1000, false, false},
      {kLock | 0x0061001C | 0xFF80E000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::number(c.status, 16).toStdString());
    Poll(c.status);
    EXPECT_EQ(!Alert().LblLimitsAlarm->isHidden(), c.limits);
    EXPECT_EQ(!Alert().LblSystemAlarm->isHidden(), c.system);
    EXPECT_EQ(Alert().isVisible(), c.limits || c.system);
  }
  // Every status in the table keeps kLock set, so no lost-lock error window may appear.
  EXPECT_TRUE(errorWindows.isEmpty());
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(BackgroundChecksTest, PollsAtMostEveryFiveSeconds) {
  ConnectUnit();
  // The first check after AlarmPollDue reads once, and the immediate second check is held back by
  // the five-second gap.
  AlarmPollDue();
  CheckTransducerAlarms();
  CheckTransducerAlarms();
  EXPECT_EQ(ReadsOf(kStatus), 1);
  // Just under 5 s later: still no read; at 5 s: the next one.
  gLastAlarmCheckTime = static_cast<float>(Clock::Timer() - 4.5);
  CheckTransducerAlarms();
  EXPECT_EQ(ReadsOf(kStatus), 1);
  gLastAlarmCheckTime = static_cast<float>(Clock::Timer() - 5);
  CheckTransducerAlarms();
  EXPECT_EQ(ReadsOf(kStatus), 2);
  // Midnight passed since the last poll: the count starts again.
  gLastAlarmCheckTime = static_cast<float>(Clock::Timer() + 100);
  CheckTransducerAlarms();
  EXPECT_EQ(ReadsOf(kStatus), 2);
}

TEST_F(BackgroundChecksTest, NoReadWithoutANumberedResponderOrOpenPort) {
  ConnectUnit();
  Poll(kLock | 0x4);
  ASSERT_TRUE(Alert().isVisible());
  sim.ClearRequests();
  // None of these responder texts is a positive number, and no status read is expected for any of
  // them, while the alert stays as it was.
  for (const char* text : {"None", "", "0", "-3"}) {
    SCOPED_TRACE(text);
    gConnectedUnit().ClearResponders();
    gConnectedUnit().AddResponder(QString::fromLatin1(text));
    AlarmPollDue();
    CheckTransducerAlarms();
  }
  EXPECT_EQ(ReadsOf(kStatus), 0);
  EXPECT_TRUE(Alert().isVisible());
  // Port closed: the alarm window goes, nothing is read.
  gCommsManager().ClosePort();
  AlarmPollDue();
  CheckTransducerAlarms();
  EXPECT_FALSE(Alert().isVisible());
  EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(BackgroundChecksTest, LostLockIsReportedOncePerLoss) {
  ConnectUnit();
  Poll(kLock);
  EXPECT_EQ(gLockSeenSlave, 1);
  AnswerErrorWindows();
  // Clearing kLock after lock was seen raises one error window whose button reads Accept while
  // shown, and the caption is back to OK once it closes.
  Poll(0);
  ASSERT_EQ(errorWindows.size(), 1);
  EXPECT_EQ(errorWindows[0], "Transducer Error|The board has lost lock on the transducer's signal.|Accept");
  EXPECT_EQ(Window<FrmError>().BtnOK->text(), "OK");
  EXPECT_EQ(gLockSeenSlave, 0);
  AnswerErrorWindows();
  // The watcher is armed again but nothing is recorded, because this loss was already reported and
  // gLockSeenSlave is 0.
  Poll(0);
  EXPECT_EQ(errorWindows.size(), 1);
  // Lock seen again, then a status that cannot be read says nothing of the lock.
  Poll(kLock);
  // The status read gets no answer, so the lock state stays at 1 and neither an error window nor a
  // dialog appears.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  AnswerErrorWindows();
  AlarmPollDue();
  CheckTransducerAlarms();
  EXPECT_EQ(errorWindows.size(), 1);
  EXPECT_EQ(gLockSeenSlave, 1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(BackgroundChecksTest, ChangedSystemBitsMoveTheAlertBackOverTheMainWindow) {
  ConnectUnit();
  Main().show();
  Poll(kLock | 0x2000);
  ASSERT_TRUE(Alert().isVisible());
  CentreFormOverMain(&Alert());
  // After centring, the alert is moved away so the test can tell whether a later poll moves it
  // back.
  const QPoint home = Alert().pos();
  const QPoint away = home + QPoint(200, -100);
  Alert().move(away);
  Poll(kLock | 0x2000 | 0x4);  // limits bits changed only
  EXPECT_EQ(Alert().pos(), away);
  Poll(kLock | 0x4000 | 0x4);  // system bits changed
  EXPECT_EQ(Alert().pos(), home);
  // The new system bits are remembered for the next comparison, and clearing the alarm hides the
  // alert but keeps this value.
  EXPECT_EQ(gLastSystemAlarmBits, 0x4000);
  Poll(kLock);
  EXPECT_FALSE(Alert().isVisible());
  EXPECT_EQ(gLastSystemAlarmBits, 0x4000);
}

TEST_F(BackgroundChecksTest, AlertDoesNotTakeTheFocus) {
  ConnectUnit();
  FrmVNLmain& main = Main();
  main.show();
  main.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &main);
  Poll(kLock | 0x80000000u | 0x4);
  QApplication::processEvents();
  EXPECT_TRUE(Alert().isVisible());
  // The alert is shown with WA_ShowWithoutActivating, which is why the main window stays active.
  EXPECT_TRUE(Alert().testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST_F(BackgroundChecksTest, DeviceChangedMatrix) {
  struct Case {
    const char* name;
    int32_t unitType;
    int32_t serial;
    bool changed;
  };
  // Only a change of both type and serial counts, and a type of -1 with another serial does not
  // count either.
  const Case cases[] = {
      {"same unit", 5, 123456, false},
      {"other type, same serial", 6, 123456, false},
      {"same type, other serial", 5, 777, false},
      {"legacy unit, other serial", -1, 777, false},
      {"other type and serial", 6, 777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectUnit({.unitType = kUnitVS31Quellmont, .serialNumber = 123456});
    Window<FrmBoardCfg>().show();
    sim.SetIdentity(1, {.unitType = c.unitType, .serialNumber = c.serial});
    EXPECT_EQ(CheckDeviceChanged(), c.changed);
    EXPECT_FALSE(gAbortRequested);
    EXPECT_FALSE(Cursor::IsHourglass());
    // A detected change closes the port, forgets the identity, closes open windows and shows one
    // exclamation message, leaving the caption at "(Not connected)".
    EXPECT_EQ(gPortOpen, !c.changed);
    EXPECT_EQ(gConnectedUnit().Identified(), !c.changed);
    EXPECT_EQ(Window<FrmBoardCfg>().isVisible(), !c.changed);
    if (c.changed) {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_EQ(dialogs.LastMessage().text,
                "The attached device appears to have been changed. All windows will now close. Please reconnect "
                "to the device to start up again.");
      EXPECT_EQ(dialogs.LastMessage().title, Dialogs::ApplicationTitle());
      EXPECT_EQ(dialogs.LastMessage().style, Msg::Exclamation | Msg::OKOnly);
      EXPECT_EQ(Main().ComPortCaption(), "(Not connected)");
    } else {
      EXPECT_TRUE(dialogs.messages.isEmpty());
    }
    // Hiding the window and closing the port returns each case to the same starting point before
    // the next ConnectUnit.
    Window<FrmBoardCfg>().hide();
    gCommsManager().ClosePort();
  }
}

TEST_F(BackgroundChecksTest, DeviceChangedNeedsAnIdentifiedDeviceAndAReadableSerial) {
  ConnectUnit({.unitType = kUnitVS31Quellmont, .serialNumber = 123456});
  sim.SetIdentity(1, {.unitType = kUnitFQ11, .serialNumber = 777});
  // With the serial register unsupported, no change is reported even though type and serial both
  // differ.
  sim.SetSupported(1, InstrumentSim::kSerialNumberRegister, false);
  EXPECT_FALSE(CheckDeviceChanged());
  sim.SetSupported(1, InstrumentSim::kSerialNumberRegister, true);
  gConnectedUnit().Forget();
  sim.ClearRequests();
  // Once the unit is forgotten, the check sends no request at all.
  EXPECT_FALSE(CheckDeviceChanged());
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(gPortOpen);
}

TEST_F(BackgroundChecksTest, ForkNoticeFollowsTheInitialisingBit) {
  ConnectUnit();
  // Zero makes the first kForkInitialising read count as a rise.
  gLastBaseboardStatus = 0;
  auto notice = [] { return ExistingWindow<frmForkInStartupWarning>(); };
  auto shown = [&] { return notice() && notice()->isVisible(); };
  SetStatus(StatusBits::kForkInitialising);
  CheckForkStartupWarning();
  ASSERT_TRUE(shown());
  EXPECT_TRUE(notice()->tmrGiveUp->isActive());
  EXPECT_EQ(notice()->Label1->text(), "FORK BASEBOARD SOFTWARE IS INITIALISING - PLEASE WAIT");
  CheckForkStartupWarning();
  EXPECT_TRUE(shown());
  // 15 s later, bit still set: hidden on the next pass, and it stays hidden.
  notice()->tmrGiveUp_Timer();
  EXPECT_FALSE(notice()->tmrGiveUp->isActive());
  CheckForkStartupWarning();
  EXPECT_FALSE(shown());
  CheckForkStartupWarning();
  EXPECT_FALSE(shown());
  // An unreadable status changes nothing.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  CheckForkStartupWarning();
  EXPECT_EQ(gLastBaseboardStatus, int32_t(StatusBits::kForkInitialising));
  // Falls, then rises again: shown again.
  SetStatus(0);
  CheckForkStartupWarning();
  EXPECT_FALSE(shown());
  SetStatus(StatusBits::kForkInitialising);
  CheckForkStartupWarning();
  EXPECT_TRUE(shown());
  // A fresh rise clears the give-up state, and the later fall stops its timer.
  EXPECT_FALSE(notice()->TimeToGiveUp());
  SetStatus(0);
  CheckForkStartupWarning();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(notice()->tmrGiveUp->isActive());
  // Port closed: nothing read.
  gCommsManager().ClosePort();
  sim.ClearRequests();
  CheckForkStartupWarning();
  EXPECT_TRUE(sim.Requests().empty());
}
