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
#include "windows/Windows.h"

void ConfirmExit() {
  const int answer = Dialogs::MsgBox(QStringLiteral("Are you sure you want to quit Varnel?"),
                                     Msg::YesNo | Msg::Question | Msg::DefaultButton1,
                                     QStringLiteral("Exit Varnel"));
  if (answer != Msg::Yes) return;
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
