// A connected unit that stops answering, seen from the program: the
// background passes leave it alone but for a slow probe, one notice names
// it, the main window shows it until it answers, a failed status read is no
// lost lock, the commands act at once, and a long operation offers Abort.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <memory>

#include "app/BackgroundChecks.h"
#include "app/UnitSilence.h"
#include "calibration/FrmWorking.h"
#include "configuration/FrmBoardCfg.h"
#include "connection/FrmComms.h"
#include "platform/SerialPorts.h"
#include "registertools/DumpDriver.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/RegisterLoad.h"
#include "registertools/RegisterLoadWindow.h"
#include "configuration/BoardConfigurationRead.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmCfgProgress.h"
#include "windows/FrmError.h"
#include "windows/FrmPleaseWait.h"

namespace {

using UnitSilenceFault = InstrumentSim::FaultKind;

class UnitSilenceTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit();
    sim.SetRegister(1, 256, 0x1);  // in lock
  }
  void TearDown() override {
    ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
    GuardTest::TearDown();
  }
  void Vanish() { sim.QueueFault({UnitSilenceFault::Silence}, 100000); }
  // Vanishes, and the background passes that find it so make it a silent unit.
  void GoSilent() {
    Vanish();
    for (int pass = 0; pass < CCommsManager::kSilentPasses; ++pass) Tick();
  }
  void Return() { sim.ClearFaults(); }
  static void Tick() { Main().Scheduler().BkgndChecksTick(); }
  QStringList Notices() const {
    QStringList texts;
    for (const MessageRequest& m : dialogs.messages) texts << m.title + ": " + m.text;
    return texts;
  }
  static QString NoReply() {
    return "Communications Error: No reply from the unit at address 1 on COM1 (" + SerialPorts::DevicePath("COM1") +
           ").";
  }
  static QLabel* NotAnswering() { return Main().NotAnsweringLabel(); }

  // Answers each error window that appears with the button (Abort or OK),
  // recording "title|message|Abort enabled".
  void AnswerErrorWindowsWith(bool abort) {
    watcher_ = std::make_unique<QTimer>();
    watcher_->setInterval(1);
    QObject::connect(watcher_.get(), &QTimer::timeout, [this, abort] {
      FrmError* error = ExistingWindow<FrmError>();
      if (!error || !error->isVisible()) return;
      errorWindows << error->windowTitle() + "|" + error->LblError->text() + "|" +
                          (error->BtnAbort->isEnabled() ? "abortable" : "");
      (abort && error->BtnAbort->isEnabled() ? error->BtnAbort : error->BtnOK)->click();
    });
    watcher_->start();
  }
  QStringList errorWindows;
  std::unique_ptr<QTimer> watcher_;
};

TEST_F(UnitSilenceTest, AUnitThatGoesSilentIsNamedOnceAndLeftAloneUntilItAnswers) {
  Main().show();
  // Connected and answering: the background passes read the status.
  Tick();
  EXPECT_GT(sim.RequestCount(), 0);
  EXPECT_TRUE(NotAnswering()->isHidden());

  Vanish();
  sim.ClearRequests();
  for (int i = 0; i < 20; ++i) {
    Tick();
    Main().Scheduler().CommsTick();
  }
  // One attempt a pass found it silent; then a probe every 5 s at most.
  EXPECT_LE(sim.RequestCount(), CCommsManager::kSilentPasses + 20 / 5 + 1);
  EXPECT_EQ(Notices(), QStringList{NoReply()});
  EXPECT_FALSE(NotAnswering()->isHidden());
  EXPECT_EQ(NotAnswering()->text(), "Unit 1 not answering");

  // It answers again: the main window says nothing more, and a later loss is named again.
  Return();
  for (int i = 0; i < 10 && !NotAnswering()->isHidden(); ++i) {
    clock.Advance(1000);
    Tick();
  }
  EXPECT_TRUE(NotAnswering()->isHidden());
  // (Once its status is read again: a status silent again just after the
  // probe's answer is taken for that register's silence.)
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1000);
    Tick();
  }
  Vanish();
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(Notices(), (QStringList{NoReply(), NoReply()}));
}

TEST_F(UnitSilenceTest, AStatusThatCouldNotBeReadIsNoLostLock) {
  AnswerErrorWindowsWith(false);
  AlarmPollDue();
  CheckTransducerAlarms();  // in lock: seen
  Vanish();
  for (int i = 0; i < 3; ++i) {
    AlarmPollDue();
    CheckTransducerAlarms();
  }
  EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();

  // A real read without the lock bit still is.
  Return();
  sim.SetRegister(1, 256, 0);
  CCommsManager::ValueArray answer{0};
  ASSERT_TRUE(gCommsManager().ReadRegisters(1, 47, 1, answer));  // answering again
  AlarmPollDue();
  CheckTransducerAlarms();
  ASSERT_EQ(errorWindows.size(), 1);
  EXPECT_TRUE(errorWindows[0].startsWith("Transducer Error|The board has lost lock")) << errorWindows[0].toStdString();
}

TEST_F(UnitSilenceTest, WhileTheUnitIsSilentACommandActsAtOnce) {
  GoSilent();
  ASSERT_FALSE(NotAnswering()->isHidden());
  dialogs.messages.clear();
  sim.ClearRequests();
  AlarmPollDue();
  picCommunications_Click();
  EXPECT_TRUE(Comms().isVisible());
  // The checks before the command sent at most one probe and waited for none.
  EXPECT_LE(sim.RequestCount(), 1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(UnitSilenceTest, TheBoardConfigurationReadAfterAnUnplugOffersAbortAtOnce) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  Vanish();
  // The unplug seen first by the command itself, then by a background pass
  // before the command.
  for (const bool seenBefore : {false, true}) {
    SCOPED_TRACE(seenBefore ? "seen by a background pass" : "seen by the command");
    if (seenBefore) {
      Tick();
      ASSERT_FALSE(NotAnswering()->isHidden());
      Window<FrmBoardCfg>().hide();
    }
    dialogs.messages.clear();
    errorWindows.clear();
    sim.ClearRequests();
    AnswerErrorWindowsWith(true);
    picBoardConfiguration_Click();
    ASSERT_FALSE(errorWindows.isEmpty());
    EXPECT_EQ(errorWindows[0], "Communications Error|" + NoReply().mid(22) + "|abortable");
    EXPECT_EQ(errorWindows.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
    // The status read, a probe asking whether the unit answers at all, and
    // the first register of the read, three attempts each.
    EXPECT_LE(sim.RequestCount(), 1 + 1 + 3 + 3);
  }
}

TEST_F(UnitSilenceTest, ABoardConfigurationReadThatMissedRegistersShowsThemEmptyAndSaysSo) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  AnswerErrorWindowsWith(false);
  sim.SetRegister(1, 140, 0x3F800000);  // 1.0
  for (int reg : {141, 146}) sim.SetSupported(1, reg, false);
  picBoardConfiguration_Click();
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  EXPECT_EQ(cfg.Txt4Val[0]->text(), "1");
  EXPECT_EQ(cfg.Txt20Val[0]->text(), "");
  EXPECT_EQ(cfg.TxtPressure->text(), "");
  EXPECT_EQ(errorWindows, QStringList{"Communications Error|Unable to read one or more parts of the configuration.|"});
}

// The serial device vanishes during the board configuration read: the read
// stops, and the one message is the notice that names the port, with no
// box or error window of the read's own.
TEST_F(UnitSilenceTest, ABoardConfigurationReadStoppedByAVanishedDeviceIsNamedOnce) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  AnswerErrorWindowsWith(false);
  int sent = 0;
  link.afterSend = [&] {
    if (++sent == 10) link.deviceError = EIO;
  };
  picBoardConfiguration_Click();
  link.afterSend = nullptr;
  EXPECT_EQ(sim.RequestCount(), 10);
  EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << Notices().join("\n").toStdString();
  EXPECT_TRUE(Window<FrmBoardCfg>().isEnabled());
  ShowSilenceNotice();
  ShowSilenceNotice();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Lost COM1")) << dialogs.LastMessage().text.toStdString();
}

// The board read's Stop window is kept in front of the board configuration
// window it belongs to, with no "please wait" of the checks left over it.
TEST_F(UnitSilenceTest, TheBoardReadsStopWindowIsInFrontOfItsWindow) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  bool looked = false;
  link.afterSend = [&] {
    FrmCfgProgress* progress = ExistingWindow<FrmCfgProgress>();
    if (looked || !progress || !progress->isVisible()) return;
    looked = true;
    ASSERT_NE(progress->windowHandle(), nullptr);
    EXPECT_EQ(progress->windowHandle()->transientParent(), Window<FrmBoardCfg>().windowHandle());
    const FrmPleaseWait* wait = ExistingWindow<FrmPleaseWait>();
    EXPECT_FALSE(wait && wait->isVisible()) << "Checking for option card";
  };
  picBoardConfiguration_Click();
  link.afterSend = nullptr;
  EXPECT_TRUE(looked);
}

TEST_F(UnitSilenceTest, ASilentUnitIsProbedEveryFiveSecondsWhicheverWindowsAreOpen) {
  Main().show();
  GoSilent();
  ASSERT_FALSE(NotAnswering()->isHidden());
  // The board configuration's live view runs with its window open but not
  // active: its passes read nothing.
  Window<FrmBoardCfg>().show();
  Main().activateWindow();
  gBoardCfgLiveActive = true;
  sim.ClearRequests();
  for (int i = 0; i < 20; ++i) {
    clock.Advance(1000);
    Tick();
  }
  EXPECT_GE(sim.RequestCount(), 20 / 5 - 1);
  EXPECT_LE(sim.RequestCount(), 20 / 5 + 1);
  // Back: the main window says so within a probe's pace.
  Return();
  for (int i = 0; i < 7 && !NotAnswering()->isHidden(); ++i) {
    clock.Advance(1000);
    Tick();
  }
  EXPECT_TRUE(NotAnswering()->isHidden());
  gBoardCfgLiveActive = false;
}

TEST_F(UnitSilenceTest, TheWorkingCopiesReadOffersAbortAndNamesWhatItCouldNotRead) {
  // Opened from the running diagnostics, whose live view is abortable.
  gDiagnosticsLiveActive = true;
  gAbortableOperation = true;
  Vanish();
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "Abort" : "OK");
    clock.Advance(1000);
    Tick();  // the user opens it again a moment later
    errorWindows.clear();
    dialogs.messages.clear();
    sim.ClearRequests();
    AnswerErrorWindowsWith(abort);
    RefreshWorkingValues();
    ASSERT_EQ(errorWindows.size(), 1);
    EXPECT_EQ(errorWindows[0], "Communications Error|" + NoReply().mid(22) + "|abortable");
    EXPECT_FALSE(gAbortRequested) << "the diagnostics go on";
    EXPECT_TRUE(gAbortableOperation);
    if (abort) {
      EXPECT_LE(sim.RequestCount(), 3 + 3);
    }
    // After Abort too, every factor not read is named, not only the one in hand.
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.LastMessage().title, "Communications Error");
    const QString text = dialogs.LastMessage().text;
    EXPECT_TRUE(text.startsWith("These factors could not be read and are shown empty: K0 (working), "
                                "K0 (write-protected)"))
        << text.toStdString();
    for (const char* factor : {"K1 (working)", "K19 (write-protected)", "PRT cal. factor (working)",
                               "Analogue 1 range (write-protected)"})
      EXPECT_TRUE(text.contains(factor)) << factor << ": " << text.toStdString();
  }
  gDiagnosticsLiveActive = false;
  gAbortableOperation = false;
}

// Nobody at the screen: the error window closes itself after its 10 s, and
// the next register that gets no reply brings it back with Abort, so the
// long read can still be stopped.
TEST_F(UnitSilenceTest, TheErrorWindowComesBackAfterClosingItselfSoTheReadCanBeStopped) {
  Vanish();
  int shown = 0;
  bool wasVisible = false;
  QTimer watcher;
  watcher.setInterval(1);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    FrmError* error = ExistingWindow<FrmError>();
    const bool visible = error && error->isVisible();
    if (visible && !wasVisible) {
      ++shown;
      EXPECT_TRUE(error->BtnAbort->isEnabled()) << shown;
      if (shown == 2) error->BtnAbort->click();  // the first is left to close itself
    }
    wasVisible = visible && error->isVisible();
  });
  watcher.start();
  RefreshWorkingValues();
  watcher.stop();
  EXPECT_EQ(shown, 2);
  // The first read's silence may be its register's (asked beside a
  // neighbour, the neighbour once without it, then alone); the window comes
  // at the second, and back at the third.
  EXPECT_LE(sim.RequestCount(), 2 * 3 + 1 + 3 + 3) << "stopped at the third register that got no reply";
}

namespace {
class SilenceDumpWindow : public DumpDriverWindow {
 public:
  bool NotepadFormat() const override { return false; }
  bool FullOutput() const override { return true; }
  QStringList OutputList() const override { return {}; }
  void SetDumping(bool) override {}
  void UpdateProgress(int16_t) override { QCoreApplication::processEvents(); }
  void DumpConfigurationSummary(const DumpProgress&) override {}
  void SetWritingText(const QString&) override {}
};
}  // namespace

namespace {
class SilenceLoadWindow : public RegisterLoadWindow {
 public:
  void SetOkCaption(const QString&) override {}
  void SetWritingText(const QString&) override {}
  void UpdateProgress(int16_t) override {}
  void HideProgress() override {}
};
}  // namespace

// Started while the port's device is lost, a load, a dump or a board read
// stops before it sends anything, with the one box that names the loss.
TEST_F(UnitSilenceTest, ALongOperationStartedWhileTheDeviceIsLostStopsAtOnceNamingIt) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  link.deviceError = EIO;
  Tick();  // a background read finds it gone
  ASSERT_TRUE(gCommsManager().DeviceGone());
  QTemporaryDir dir;
  QFile load(dir.filePath("load.txt"));
  ASSERT_TRUE(load.open(QIODevice::WriteOnly));
  load.write("Raw Register Dump\r\n9 - a = 2\r\n! Register dump generated by Varnel V6.2\r\n");
  load.close();
  const struct {
    const char* name;
    std::function<void()> run;
  } cases[] = {{"load",
                [&] {
                  SilenceLoadWindow window;
                  gLoadInProgress = true;  // as the load command has it
                  LoadRegisterDump(load.fileName(), window, {});
                  gLoadInProgress = false;
                }},
               {"dump",
                [&] {
                  SilenceDumpWindow window;
                  QString file = dir.filePath("dump.txt");
                  gDumpInProgress = true;  // as the dump command has it
                  PerformRegisterDump(file, window);
                  gDumpInProgress = false;
                  EXPECT_FALSE(QFile::exists(file)) << "no file of a dump that read nothing";
                }},
               {"board read", [] { ReadBoardConfiguration(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    sim.ClearRequests();
    const qint64 started = clock.PeekMs();
    c.run();
    EXPECT_EQ(sim.RequestCount(), 0);
    EXPECT_LT(clock.PeekMs() - started, 5000) << "no board-reset wait";
    ShowSilenceNotice();
    ASSERT_EQ(dialogs.messages.size(), 1) << Notices().join("\n").toStdString();
    EXPECT_EQ(dialogs.LastMessage().title, "Communications Error");
    EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Lost COM1")) << dialogs.LastMessage().text.toStdString();
  }
  link.deviceError = 0;
  gAbortRequested = false;
}

// The device goes while only the main window is open: after the notice
// nothing more is asked of the port until Connect, and the error log names
// the loss once, however long the program runs on.
TEST_F(UnitSilenceTest, ALostDeviceIsLeftAloneAndNamedOnceInTheLog) {
  Main().show();
  gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
  QFile::remove(gErrorLogPath);
  const auto logLines = [] {
    QFile log(gErrorLogPath);
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                         : QStringList();
  };
  const auto runFor = [this](int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000);
      Main().Scheduler().CommsTick();
      Tick();
      ShowSilenceNotice();
    }
  };
  runFor(3);
  ASSERT_GT(sim.RequestCount(), 0) << "the background checks read the unit";
  ASSERT_TRUE(logLines().isEmpty()) << logLines().join("\n").toStdString();

  link.deviceError = EIO;
  runFor(2);
  ASSERT_TRUE(gCommsManager().DeviceGone());
  ASSERT_EQ(Notices().size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Lost COM1")) << dialogs.LastMessage().text.toStdString();
  const QStringList atTheLoss = logLines();
  ASSERT_EQ(atTheLoss.filter("Lost COM1").size(), 1) << atTheLoss.join("\n").toStdString();

  sim.ClearRequests();
  const int waits = link.waitCalls;
  const int flushes = link.flushCalls;
  runFor(120);
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(link.waitCalls, waits) << "nothing asked of the port";
  EXPECT_EQ(link.flushCalls, flushes);
  EXPECT_EQ(logLines(), atTheLoss) << "nothing more logged after the loss";
  EXPECT_EQ(Notices().size(), 1);
  link.deviceError = 0;
}

TEST_F(UnitSilenceTest, EveryLongOperationOffersAbortAtItsFirstSilentRegisterWhateverRanBefore) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  Vanish();
  // The board configuration read meets the silent unit; the user lets it go on.
  AnswerErrorWindowsWith(false);
  picBoardConfiguration_Click();
  ASSERT_EQ(errorWindows.size(), 2);
  ASSERT_TRUE(errorWindows[0].endsWith("|abortable")) << errorWindows[0].toStdString();
  ASSERT_TRUE(errorWindows[1].contains("Unable to read one or more parts")) << errorWindows[1].toStdString();
  // Its window stays open, its live view on; time passes.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1000);
    Tick();
  }
  // A dump now: its own error window, with Abort, at its first register.
  errorWindows.clear();
  AnswerErrorWindowsWith(true);
  sim.ClearRequests();
  SilenceDumpWindow window;
  QTemporaryDir dir;
  QString file = dir.filePath("dump.txt");
  gDumpLoadCancelled = false;
  gDumpInProgress = true;  // as the dump command has it
  PerformRegisterDump(file, window);
  gDumpInProgress = false;
  ASSERT_EQ(errorWindows.size(), 1);
  EXPECT_EQ(errorWindows[0], "Communications Error|" + NoReply().mid(22) + "|abortable");
  EXPECT_TRUE(gDumpLoadCancelled);
  EXPECT_LT(sim.RequestCount(), 40);
  gBoardCfgLiveActive = false;
  gAbortableOperation = false;
}

// One register that never answers while the unit answers the rest: a dump
// goes on past it without an error window and names it at its end; no
// notice and no "not answering", then or in the passes after.
TEST_F(UnitSilenceTest, ARegisterThatNeverAnswersStopsNoDumpAndNamesNoSilentUnit) {
  Main().show();
  Tick();
  dialogs.messages.clear();
  AnswerErrorWindowsWith(true);
  sim.SetRegisterFault(257, {UnitSilenceFault::Silence});
  SilenceDumpWindow window;
  QTemporaryDir dir;
  QString path = dir.filePath("dump.txt");
  gDumpLoadCancelled = false;
  gDumpInProgress = true;  // as the dump command has it
  PerformRegisterDump(path, window);
  gDumpInProgress = false;
  EXPECT_TRUE(errorWindows.isEmpty()) << errorWindows.join("\n").toStdString();
  EXPECT_FALSE(gDumpLoadCancelled);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("! Not read: No usable reply from the unit for register 257:")) << text.toStdString();
  for (int i = 0; i < 5; ++i) {
    clock.Advance(1000);
    Tick();
    Main().Scheduler().CommsTick();
  }
  ShowSilenceNotice();
  // The dump's closing message alone.
  ASSERT_EQ(Notices().size(), 1) << Notices().join("\n").toStdString();
  EXPECT_TRUE(Notices()[0].endsWith("No usable reply from the unit for register 257: its line holds <Reg read exception>."));
  EXPECT_TRUE(NotAnswering()->isHidden());
}

// The main window's checks read the status alone: when its register falls
// silent, nothing tells that from a silent unit until the probe answers;
// after that its silence is its own, and no notice comes back while the
// unit answers the probes. The unit falling silent is still named.
TEST_F(UnitSilenceTest, TheStatusRegisterFallingSilentIsNamedAtMostOnce) {
  Main().show();
  Tick();
  dialogs.messages.clear();
  sim.SetRegisterFault(256, {UnitSilenceFault::Silence});
  int shownSeconds = 0;
  for (int i = 0; i < 60; ++i) {
    clock.Advance(1000);
    Tick();
    Main().Scheduler().CommsTick();
    if (!NotAnswering()->isHidden()) {
      ++shownSeconds;
      EXPECT_LT(i, 15) << "named again after " << i + 1 << " s";
    }
  }
  EXPECT_LE(shownSeconds, 2 * CCommsManager::kProbePaceMs / 1000);
  ShowSilenceNotice();
  EXPECT_LE(Notices().size(), 1) << Notices().join("\n").toStdString();
  const qsizetype before = Notices().size();
  Vanish();
  // A probe every 5 s asks whether the unit still answers.
  for (int i = 0; i < 12 && NotAnswering()->isHidden(); ++i) {
    clock.Advance(1000);
    Tick();
    Main().Scheduler().CommsTick();
  }
  ShowSilenceNotice();
  EXPECT_FALSE(NotAnswering()->isHidden());
  EXPECT_EQ(Notices().size(), before + 1);
}

}  // namespace

// The dump window's opening check reads the unit's type: one reply to it
// 1.2 s late opens the window and names no silent unit, then or later.
TEST_F(UnitSilenceTest, OneLateReplyToTheDumpWindowsOpeningCheckNamesNoSilentUnit) {
  ToolWindowCommands::SetOperations(ToolWindowCommands::DefaultOperations());
  link.SetCharacterTime(SimSerialLink::kCharacterMs9600);
  Main().show();
  Tick();
  dialogs.messages.clear();
  constexpr int kUnitTypeRegister = 62;
  sim.SetRegisterFault(kUnitTypeRegister, {UnitSilenceFault::LateReply, 1200});
  int typeReads = 0;
  link.afterSend = [&] {
    const QByteArray last = sim.Requests().back();
    const int first = last.size() >= 6 ? static_cast<uint8_t>(last[3]) : -1;
    const bool asksType = first >= 0 && first <= kUnitTypeRegister && kUnitTypeRegister < first + static_cast<uint8_t>(last[5]);
    if (static_cast<uint8_t>(last[1]) == 3 && asksType && ++typeReads == 1)
      sim.SetRegisterFault(kUnitTypeRegister, {UnitSilenceFault::None});
  };
  picRegisterDumpLoad_Click();
  EXPECT_EQ(typeReads, 1) << "the opening check read the unit's type";
  EXPECT_TRUE(Window<FrmDumpLoad>().isVisible());
  for (int i = 0; i < 10; ++i) {
    clock.Advance(1000);
    Tick();
    Main().Scheduler().CommsTick();
  }
  link.afterSend = nullptr;
  ShowSilenceNotice();
  EXPECT_TRUE(Notices().isEmpty()) << Notices().join("\n").toStdString();
  EXPECT_TRUE(NotAnswering()->isHidden());
  EXPECT_TRUE(Window<FrmDumpLoad>().isVisible());
}
