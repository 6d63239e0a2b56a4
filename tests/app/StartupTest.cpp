/*
 * Drives the program's start-up sequence end to end and checks what it leaves behind. It checks
 * the ordered step names reported through the options' observer, which windows exist and are
 * shown, the globals and palette it resets, the error log, and the message boxes the scripted
 * dialogs record. Failing starts are caught as the ProgramEnded exception, and the test then
 * checks the last step reached. Smaller tests call single helpers directly: the support-library
 * version check, the screen-saver reading, the splash wait under a fake clock, the splash time
 * from the environment and the single-instance handoff.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

#include "app/FrmSplashScreen.h"
#include "app/FrmVNLmain.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "base/Globals.h"
#include "configuration/FrmAlarms.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "live/FrmDiagnostics.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"
#include "platform/com/Registry.h"
#include "support/FakeClock.h"
#include "support/ProgramEnd.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

class StartupTest : public IsolatedTest {
 protected:
  // Each test gets an isolated program directory with the small test database copied in as
  // database.vdb, so the table step finds it. The splash minimum is zero so Main does not wait,
  // and every reported step name is appended to steps in order.
  void SetUp() override {
    IsolatedTest::SetUp();
    // The missing-database test removes this copy to reach its failure path.
    QFile::copy(QString(VARNEL_TEST_DATA_DIR) + "/database_small.vdb", QDir(ProgramDir()).filePath("database.vdb"));
    // Zero keeps ordinary starts from waiting; the splash-timing test sets its own minimum.
    options.splashMinimumMs = 0;
    options.observer = [this](const QString& step) { steps << step; };
  }
  void TearDown() override {
    // The library path and application title are process-wide, so a test that changes them would
    // otherwise affect the next test in the same process.
    Auxlib::SetLibraryPath({});
    Dialogs::SetApplicationTitle("Varnel V6.2");
    // The start installed the real, modal chooser; a later test in the same
    // process choosing simulation would wait on it.
    FrmVNLmain::SetSimulatedInstrumentChooser(nullptr);
    IsolatedTest::TearDown();
  }
  // A missing log yields the marker "<missing>", so a test expecting log text fails visibly
  // instead of comparing against an empty log.
  QByteArray ErrorLog() const {
    QFile f(QDir(ProgramDir()).filePath("Varnel_ERROR.LOG"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // Records every message box instead of showing it, so tests compare text, title and style and
  // can queue answers.
  ScriptedDialogs dialogs;
  ProgramEndCatcher ender;
  Startup::Options options;
  QStringList steps;
};

// Every step a complete start reports, in order; tests where the start ends early check only the
// last step it reached.
const QStringList kAllSteps{
    "ProcessCommandLine", "SingleInstance",  "FrmVNLmain",     "FrmSplashScreen", "ApplicationTitle",
    "CCommsManager.Init", "CDatabase.Init",  "CTextManager.Init", "ClearErrorLog", "InitialiseTables",
    "ConnectionFlags",    "HelpFilePath",    "GetAUXLIBver",   "ScreenSaver",     "GreyText",
    "StartValues",        "LoadAllForms",    "SplashWait",     "ShowMainWindow"};

}  // namespace

// Seeds stale state that the steps must overwrite: an old log line, another application title,
// graph and register values, and four flags set. After Main the old line is gone, the title is
// restored, gGraphPoints is 100, register 0 holds 257, register 7 holds -1 and all four flags are
// false.
TEST_F(StartupTest, NormalStartRunsItsStepsInOrderAndShowsTheMainWindow) {
  QFile log(QDir(ProgramDir()).filePath("Varnel_ERROR.LOG"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.write("from the previous run\r\n");
  log.close();
  Dialogs::SetApplicationTitle("something else");
  gGraphPoints = 5;
  gLiveRegister[0] = 1;
  gLiveRegister[7] = 300;
  gSimulationMode = gBusy = gPortOpen = gDumpInProgress = true;

  // A normal start returns here; the failure tests expect ProgramEnded instead.
  Startup::Main(options);

  EXPECT_EQ(steps, kAllSteps);
  FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  // Built by the window's load handler from the state at creation.
  EXPECT_TRUE(main->windowTitle().startsWith("Varnel V6.2 "));
  // The splash is hidden once the main window is up, while the alarm and dynamic board
  // configuration windows already exist but stay hidden.
  EXPECT_FALSE(WindowVisible<FrmSplashScreen>());
  ASSERT_NE(ExistingWindow<FrmAlarms>(), nullptr);
  EXPECT_FALSE(WindowVisible<FrmAlarms>());
  ASSERT_NE(ExistingWindow<frmDynamicBoardCfg>(), nullptr);
  EXPECT_FALSE(WindowVisible<frmDynamicBoardCfg>());

  EXPECT_EQ(Dialogs::ApplicationTitle(), "Varnel V6.2");
  EXPECT_EQ(gErrorLogPath, QDir(ProgramDir()).filePath("Varnel_ERROR.LOG"));
  EXPECT_EQ(gHelpFilePath, QDir(ProgramDir()).filePath("VARNEL.HLP"));
  EXPECT_FALSE(ErrorLog().contains("previous run"));
  // The GreyText step sets disabled text to 192,192,192 in both the Text and WindowText roles.
  EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor(192, 192, 192));
  EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText), QColor(192, 192, 192));
  EXPECT_EQ(gGraphPoints, 100);
  EXPECT_EQ(gLiveRegister[0], 257);
  EXPECT_EQ(gLiveUnitsRegister[3], 8);
  EXPECT_EQ(gLiveRegister[7], -1);
  EXPECT_FALSE(gSimulationMode || gBusy || gPortOpen || gDumpInProgress);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Records only the steps reported while gBusy is set. Busy covers LoadAllForms through
// ShowMainWindow and is clear after Main returns, so a background tick during window loading finds
// the program busy.
TEST_F(StartupTest, BackgroundTimerIdlesFromTheWindowsUntilTheMainWindowShows) {
  QStringList busySteps;
  options.observer = [&busySteps](const QString& step) {
    if (gBusy) busySteps << step;
  };
  Startup::Main(options);
  EXPECT_EQ(busySteps, QStringList({"LoadAllForms", "SplashWait", "ShowMainWindow"}));
  EXPECT_FALSE(gBusy);
}

// Covers two failures: a path to no library, and a test library that reports too low a version.
// Each stops at GetAUXLIBver with one critical OK box and one matching log line, leaving the main
// window created but hidden.
TEST_F(StartupTest, SupportLibraryFailuresShowTheirMessageLogAndEnd) {
  const struct {
    const char* library;
    const char* text;
    const char* title;
    const char* logLine;
  } cases[] = {
      {"/no-such-lib.so", "AUXLIB32.DLL not found - please ensure it exists.", "DLL Missing Error",
       "AUXLIB32.DLL not found.\r\n"},
      {"/testlibs/libauxlib32.so", "Version 5.00 or better of AUXLIB32.DLL required.", "File Version Error",
       "AUXLIB32.DLL version not current enough.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Main runs twice in this test, so each case starts with no windows and empty step and message
    // records.
    Windows::DestroyAll();
    steps.clear();
    dialogs.messages.clear();
    Auxlib::SetLibraryPath(QString(VARNEL_PROGRAM_DIR) + c.library);
    try {
      Startup::Main(options);
      // Reached only if Main returned instead of ending the program.
      ADD_FAILURE() << "start-up went on";
    } catch (const ProgramEnded& e) {
      EXPECT_NE(e.code, 0);
    }
    EXPECT_EQ(steps.last(), "GetAUXLIBver");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, c.text);
    EXPECT_EQ(dialogs.LastMessage().title, c.title);
    EXPECT_EQ(dialogs.LastMessage().style, Msg::OKOnly | Msg::Critical);
    // Exact equality holds because ClearErrorLog ran earlier in this same start, leaving only this
    // line.
    EXPECT_EQ(ErrorLog(), c.logLine);
    ASSERT_NE(ExistingWindow<FrmVNLmain>(), nullptr);
    EXPECT_FALSE(WindowVisible<FrmVNLmain>()) << "the main window is never shown";
  }
}

// With the database copy removed, the start ends with a non-zero code and one Database Error box,
// and the main window is never shown.
TEST_F(StartupTest, MissingRegisterDatabaseShowsItsBoxAndEnds) {
  ASSERT_TRUE(QFile::remove(QDir(ProgramDir()).filePath("database.vdb")));
  try {
    Startup::Main(options);
    ADD_FAILURE() << "start-up went on";
  } catch (const ProgramEnded& e) {
    EXPECT_NE(e.code, 0);
  }
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Database Error");
  EXPECT_FALSE(steps.contains("GetAUXLIBver")) << "nothing after the tables runs";
  EXPECT_FALSE(WindowVisible<FrmVNLmain>());
}

TEST_F(StartupTest, SupportLibraryVersionThreshold) {
  // The shipped library reports &H500 exactly: the lowest version that passes.
  EXPECT_TRUE(Startup::SupportLibraryUsable());
  // The test library reports a version below the threshold.
  Auxlib::SetLibraryPath(QString(VARNEL_PROGRAM_DIR) + "/testlibs/libauxlib32.so");
  EXPECT_FALSE(Startup::SupportLibraryUsable());
}

// Each case leaves the boot section of system.ini in a different state: key missing, empty,
// "(none)" and a real file name. Only the real name counts as configured and enabled. The stored
// file name keeps "(none)" but stays empty for a missing or empty value.
TEST_F(StartupTest, ScreenSaverStateFromSystemIni) {
  const struct {
    const char* value;  // nullptr: no such key
    bool configured;
    const char* file;
  } cases[] = {
      {nullptr, false, ""},
      {"", false, ""},
      {"(none)", false, "(none)"},
      {"flurry.scr", true, "flurry.scr"},
  };
  // The two checkable actions are created under the object names the reader updates; each case
  // must check exactly one of them.
  FrmVNLmain& main = Window<FrmVNLmain>();
  auto* no = new QAction(&main);
  no->setObjectName("MnuNoSS");
  no->setCheckable(true);
  auto* yes = new QAction(&main);
  yes->setObjectName("MnuYesSS");
  yes->setCheckable(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "<missing>");
    // Clears the screen-saver globals so one case's result cannot carry into the next.
    ResetGlobals();
    if (c.value)
      Profile::WriteSystemIni("boot", "SCRNSAVE.EXE", c.value);
    else
      Profile::WriteSystemIni("boot", "Other", "x");
    Startup::ReadScreenSaverState();
    EXPECT_EQ(gScreenSaverConfigured, c.configured);
    EXPECT_EQ(gScreenSaverEnabled, c.configured);
    EXPECT_EQ(gScreenSaverFile, c.file);
    EXPECT_EQ(no->isChecked(), !c.configured);
    EXPECT_EQ(yes->isChecked(), c.configured);
  }
}

TEST_F(StartupTest, SplashWaitCountsMonotonicTimeAcrossMidnight) {
  // The clock starts one second before midnight, and each reading advances it 250 ms. Crossing
  // midnight must neither end the 3000 ms wait early nor stretch it. With 250 ms steps, the wait
  // may overshoot by at most two readings, which the bounds below allow.
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59)), 250);
  const qint64 t0 = Clock::MonotonicMs();
  Startup::WaitForSplash(t0, 3000);
  const qint64 waited = Clock::MonotonicMs() - t0;
  EXPECT_GE(waited, 3000);
  EXPECT_LE(waited, 3000 + 2 * 250);
}

TEST_F(StartupTest, SplashWaitIsSkippedWhenStartingTookLonger) {
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 10);
  const qint64 before = Clock::MonotonicMs();
  // The start lies 4000 ms back against a 3000 ms minimum, so the time has already passed.
  // WaitForSplash reads the clock once, and the test's own reading adds a second 10 ms step: 20 ms
  // in all.
  Startup::WaitForSplash(before - 4000, 3000);
  EXPECT_EQ(Clock::MonotonicMs() - before, 2 * 10) << "one look at the clock, no wait";
}

TEST_F(StartupTest, SplashStaysUpForTheMinimumTime) {
  // Each reading advances 500 ms. The splash time is measured from ApplicationTitle, the step
  // right after FrmSplashScreen. At ShowMainWindow the splash must still be visible and at least
  // 3000 ms must have passed.
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 500);
  options.splashMinimumMs = 3000;
  qint64 splashShown = 0;
  qint64 mainShown = 0;
  options.observer = [&](const QString& step) {
    if (step == "ApplicationTitle") splashShown = Clock::MonotonicMs();
    if (step == "ShowMainWindow") {
      EXPECT_TRUE(WindowVisible<FrmSplashScreen>());
      mainShown = Clock::MonotonicMs();
    }
  };
  Startup::Main(options);
  EXPECT_GE(mainShown - splashShown, 3000);
  EXPECT_FALSE(WindowVisible<FrmSplashScreen>());
}

TEST_F(StartupTest, ALaterStartRestoresAndRaisesTheMainWindow) {
  Startup::Main(options);
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(main.isMinimized());

  // A second claim under the same name fails and signals the running instance. The loop below
  // pumps events up to 200 times for 10 ms each, waiting for the main window to be restored.
  SingleInstance later("Varnel V6.2");
  EXPECT_FALSE(later.Claim());
  for (int i = 0; i < 200 && main.isMinimized(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(main.isMinimized());
  EXPECT_TRUE(main.isVisible());
}

TEST_F(StartupTest, SplashTimeFromTheEnvironment) {
  // Saved so the variable is put back as it was, or unset again, at the end of the test.
  const QByteArray saved = qgetenv("VARNEL_SPLASH_MS");
  const struct {
    const char* value;
    qint64 ms;
  } cases[] = {{nullptr, 3000}, {"0", 0}, {"250", 250}, {"-5", 3000}, {"soon", 3000}};
  for (const auto& c : cases) {
    if (c.value)
      qputenv("VARNEL_SPLASH_MS", c.value);
    else
      qunsetenv("VARNEL_SPLASH_MS");
    EXPECT_EQ(Startup::DefaultOptions().splashMinimumMs, c.ms) << (c.value ? c.value : "<unset>");
  }
  if (saved.isNull())
    qunsetenv("VARNEL_SPLASH_MS");
  else
    qputenv("VARNEL_SPLASH_MS", saved);
}

// A registration file that another user could change is not used; the start
// says so in the log and in a box, and goes on with the program's own controls.
TEST_F(StartupTest, AnUntrustedRegistrationFileIsReportedAndTheStartGoesOn) {
  // Writing one value creates the registration file, which mode 0666 then makes writable by every
  // user.
  com::Registry reg;
  ASSERT_TRUE(reg.SetString("HKEY_CURRENT_USER\\Software\\A", "v", "1"));
  ASSERT_EQ(::chmod(QFile::encodeName(reg.FilePath()).constData(), 0666), 0);
  Startup::Main(options);
  // The start still runs every step and shows the main window. The single exclamation box names
  // the file, and its text followed by CRLF is appended to the error log.
  EXPECT_EQ(steps, kAllSteps);
  ASSERT_EQ(dialogs.messages.size(), 1);
  const MessageRequest& m = dialogs.LastMessage();
  EXPECT_EQ(m.title, "File Error");
  EXPECT_EQ(Msg::Icon(m.style), Msg::Exclamation);
  EXPECT_TRUE(m.text.contains(reg.FilePath()));
  EXPECT_TRUE(m.text.contains("every user may write it"));
  EXPECT_TRUE(ErrorLog().contains((m.text + "\r\n").toLatin1()));
  FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
}
