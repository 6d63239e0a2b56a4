#include "app/Shutdown.h"

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "base/ProcessEnd.h"
#include "device/CCommsManager.h"
#include "live/DiagnosticsSession.h"
#include "live/FrmDiagnostics.h"
#include "platform/Dialogs.h"
#include "platform/Help.h"
#include "platform/Profile.h"
#include "registertools/DumpDriver.h"
#include "windows/OperationStop.h"
#include "windows/Windows.h"
#include "windows/WindowsAtWork.h"

void ConfirmExit() {
  QString question = QStringLiteral("Are you sure you want to quit Varnel?");
  if (gLoadInProgress)
    question += QStringLiteral(
        "\r\n\r\nA register load is running: it stops before its next write, and the unit keeps only the "
        "registers written so far.");
  const int answer =
      Dialogs::MsgBox(question, Msg::YesNo | Msg::Question | Msg::DefaultButton1, QStringLiteral("Exit Varnel"));
  if (answer != Msg::Yes) return;
  if (gDumpInProgress || gLoadInProgress) {
    // The dump or the load ends first, as by its ABORT (a dump's file says
    // where it stopped); the program ends when it has.
    OperationStop::Request();
    gDumpLoadCancelled = true;
    WindowsAtWork::WhenIdle([] {
      CleanUpOnExit();
      EndProgramNow(0);
    });
    return;
  }
  CleanUpOnExit();
  EndProgramNow(0);
}

void CleanUpOnExit() {
  Help::WinHelp(ExistingWindow<FrmVNLmain>(), gHelpFilePath, Help::HELP_QUIT, 0);

  // Called directly: a queued button press would never run once the process ends.
  if (WindowVisible<FrmDiagnostics>()) Window<FrmDiagnostics>().StopDiagnosticsLiveDisplay();
  DiagnosticsSession::End();

  // After the diagnostics write-back above, which needs the port.
  gCommsManager().ClosePort();

  if (gScreenSaverConfigured && !gScreenSaverEnabled) {
    Profile::WriteWinIni(QStringLiteral("windows"), QStringLiteral("ScreenSaveActive"), QStringLiteral("1"));
    Profile::WriteSystemIni(QStringLiteral("boot"), QStringLiteral("SCRNSAVE.EXE"), gScreenSaverFile);
  }
}
