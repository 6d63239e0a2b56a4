/*
 * Runs the start-up sequence: command line, single-instance check, main window, splash, then the
 * managers, the error log, the tables, the support library check and the global start values.
 * After that it creates the hidden tool windows, waits out the splash and shows the main window.
 * Before each step, Main passes the step's name to the optional observer. Any step that ends the
 * process does so through EndProgramNow, so no window close event runs. The single-instance guard
 * is kept in a function-local QPointer, and a later instance's activation request reaches
 * BringMainWindowForward.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "app/AppTitle.h"
#include "app/FrmSplashScreen.h"
#include "app/FrmVNLmain.h"
#include "app/SingleInstance.h"
#include "app/ToolWindowCommands.h"
#include "app/WindowHooks.h"
#include "app/WindowTable.h"
#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "base/ProcessEnd.h"
#include "base/ScopeGuards.h"
#include "connection/FrmComms.h"
#include "connection/FrmNormalOrFork.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/StartupTables.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/com/Registry.h"
#include "registertools/CommandLine.h"
#include "windows/Windows.h"

namespace Startup {
namespace {

// Compared with the value GetAUXLIBver returns; anything lower gets the "Version 5.00 or better"
// message and stops the start.
constexpr int32_t kLowestAuxlibVersion = 0x500;
// Longest stretch the splash wait sleeps before looking at the clock again.
constexpr qint64 kSplashSliceMs = 20;

// The guard lives as long as the application; a repeated start (tests)
// replaces it.
QPointer<SingleInstance>& instanceGuard() {
  // QPointer becomes null by itself if the application deletes the guard, its parent.
  static QPointer<SingleInstance> guard;
  return guard;
}

bool claimSingleInstance() {
  // Deleting a null pointer does nothing, so the first start needs no check.
  delete instanceGuard().data();
  auto* guard = new SingleInstance(QString::fromLatin1(kApplicationTitle), QCoreApplication::instance());
  instanceGuard() = guard;
  if (!guard->Claim()) return false;
  // Connected only when this instance won the claim; a losing start ends before this point.
  QObject::connect(guard, &SingleInstance::ActivationRequested, guard, &BringMainWindowForward);
  return true;
}

}  // namespace

Options DefaultOptions() {
  Options options;
  bool ok = false;
  // The value must parse as a number and be zero or more. Unset or unparsable text leaves ok
  // false, and a negative value is ignored, so both keep the 3000 ms default. For example, "500"
  // gives a half-second splash.
  const qint64 ms = qEnvironmentVariable("VARNEL_SPLASH_MS").toLongLong(&ok);
  if (ok && ms >= 0) options.splashMinimumMs = ms;
  return options;
}

void Main(const Options& options) {
  auto step = [&options](const char* name) {
    if (options.observer) options.observer(QString::fromLatin1(name));
  };

  step("ProcessCommandLine");
  int conversionStatus = 0;
  // A non-zero result means the command line was handled without the windows, and the process ends
  // with the conversion status.
  if (ProcessCommandLine(&conversionStatus) != 0) EndProgramNow(conversionStatus);

  step("SingleInstance");
  if (!claimSingleInstance()) EndProgramNow(0);

  // The lower layers reach the windows through these from the first window on.
  InstallWindowHooks();
  step("FrmVNLmain");
  // Creates the main window before the splash, since the hooks and command handlers refer to it.
  Window<FrmVNLmain>();
  ToolWindowCommands::Install();

  step("FrmSplashScreen");
  {
    FrmSplashScreen& splash = Window<FrmSplashScreen>();
    splash.CentreOnScreen();
    splash.show();
    splash.repaint();
  }
  // Taken after the splash is painted, so the minimum counts from when the user can see it.
  const qint64 t0 = Clock::MonotonicMs();

  step("ApplicationTitle");
  Dialogs::SetApplicationTitle(QString::fromLatin1(kApplicationTitle));

  step("CCommsManager.Init");
  gCommsManager().Init();
  InstallConnectionWindowControl();
  FrmVNLmain::SetSimulatedInstrumentChooser(ShowSimulatedInstrumentChooser);
  step("CDatabase.Init");
  gDatabase().Init();
  step("CTextManager.Init");
  gTextManager().Init();

  step("ClearErrorLog");
  gErrorLogPath = QDir(Paths::ErrorLogFolder()).filePath(QStringLiteral("Varnel_ERROR.LOG"));
  ClearErrorLog();
  // Problems with the control registration, noted since the main window's
  // side bar was created or later, go to the log and to the user.
  com::Registry::SetProblemReporter([](const QString& text) {
    LogError(text);
    Dialogs::MsgBox(text, Msg::Exclamation, QStringLiteral("File Error"));
  });

  // Ends the process itself when "database.vdb" cannot be loaded.
  step("InitialiseTables");
  InitialiseTables();

  step("ConnectionFlags");
  gPortOpen = false;
  gConnectedUnit().Reset();

  step("HelpFilePath");
  gHelpFilePath = Paths::InProgramDirectory(QStringLiteral("VARNEL.HLP"));

  step("GetAUXLIBver");
  // Ends with code 1; SupportLibraryUsable has already shown and logged the reason.
  if (!SupportLibraryUsable()) EndProgramNow(1);

  step("ScreenSaver");
  ReadScreenSaverState();

  step("GreyText");
  SetGreyTextColour();

  step("StartValues");
  SetStartValues();

  // The background timer idles until the main window shows.
  const BusyGuard startingUp;

  step("LoadAllForms");
  LoadAllForms();

  step("SplashWait");
  WaitForSplash(t0, options.splashMinimumMs);

  step("ShowMainWindow");
  if (FrmSplashScreen* splash = ExistingWindow<FrmSplashScreen>()) splash->hide();
  gLastAlarmCheckTime = static_cast<float>(Clock::Timer());
  Window<FrmVNLmain>().show();
}

bool SupportLibraryUsable() {
  const std::optional<int32_t> version = Auxlib::GetAUXLIBver();
  if (!version) {
    Dialogs::MsgBox(QStringLiteral("AUXLIB32.DLL not found - please ensure it exists."), Msg::OKOnly | Msg::Critical,
                    QStringLiteral("DLL Missing Error"));
    LogError(QStringLiteral("AUXLIB32.DLL not found."));
    return false;
  }
  if (*version < kLowestAuxlibVersion) {
    Dialogs::MsgBox(QStringLiteral("Version 5.00 or better of AUXLIB32.DLL required."), Msg::OKOnly | Msg::Critical,
                    QStringLiteral("File Version Error"));
    LogError(QStringLiteral("AUXLIB32.DLL version not current enough."));
    return false;
  }
  return true;
}

void ReadScreenSaverState() {
  const QString value = Profile::GetSystemIni(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"), QString());
  // A value of code-0 characters only counts as nothing read.
  const bool nothingRead =
      std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c == QChar(u'\0'); });
  // An empty value, or one of only NUL characters, counts as nothing read, so gScreenSaverFile
  // keeps what it held. "(none)" is stored but counts as not configured.
  if (!nothingRead) gScreenSaverFile = value;
  const bool configured = !nothingRead && value != u"(none)";
  gScreenSaverConfigured = configured;
  gScreenSaverEnabled = configured;
  if (FrmVNLmain* main = ExistingWindow<FrmVNLmain>()) main->TickScreenSaverItems(configured);
}

void SetGreyTextColour() {
  QPalette palette = QApplication::palette();
  const QColor grey(192, 192, 192);
  // Sets only the Disabled colour group for these three roles; enabled text keeps its colours.
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, grey);
  QApplication::setPalette(palette);
}

void SetStartValues() {
  ResetOperationFlags();
  gEntryHandled = false;
  gEngineerStatus = false;
  gDataLoggingLiveActive = gBoardCfgLiveActive = gDiagnosticsLiveActive = false;
  gStatusLiveActive = gQMeasurementActive = false;
  gBrowseCancelled = gBoardCfgMinimised = false;
  gSimulationMode = gLeaveSimulationPending = false;
  gSuppressEvents = 0;
  gGraphPoints = 100;
  gLastSystemAlarmBits = 0;

  // Slots 0 to 3 get these register pairs and slots 4 to 11 get -1, so both global arrays must
  // hold at least 12 entries.
  const int16_t liveRegisters[4] = {257, 258, 259, 260};
  const int16_t liveUnits[4] = {3, 4, 5, 8};
  for (size_t slot = 0; slot < 12; ++slot) {
    gLiveRegister[slot] = slot < 4 ? liveRegisters[slot] : int16_t{-1};
    gLiveUnitsRegister[slot] = slot < 4 ? liveUnits[slot] : int16_t{-1};
  }
}

void LoadAllForms() {
  Window<FrmVNLmain>();
  // Calling window() on each row creates its window, without showing it.
  for (const WindowTable::Row* row : WindowTable::StartupWindows()) row->window();
}

void WaitForSplash(qint64 t0Ms, qint64 minimumMs) {
  for (;;) {
    // Example: with a minimum of 3000 ms and 2990 ms gone, one 10 ms slice runs. With 500 ms left,
    // slices of 20 ms repeat, each time checking the clock again. Zero or less returns at once.
    const qint64 remaining = minimumMs - (Clock::MonotonicMs() - t0Ms);
    if (remaining <= 0) return;
    // Sleep in the event loop, so timers and paints run meanwhile.
    QEventLoop slice;
    QTimer::singleShot(std::min(remaining, kSplashSliceMs), &slice, &QEventLoop::quit);
    slice.exec();
  }
}

void BringMainWindowForward() {
  FrmVNLmain* main = ExistingWindow<FrmVNLmain>();
  // While the program is still starting there is nothing to bring forward yet.
  if (!main || !main->isVisible()) return;
  // Clears only the minimised bit, so a maximised window comes back maximised.
  main->setWindowState((main->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  main->raise();
  main->activateWindow();
}

}  // namespace Startup
