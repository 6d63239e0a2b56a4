/*
 * Gives the lower layers callbacks into the program's windows: showing the connection window with
 * a chosen focus, refitting every device window to a newly connected unit, reaching the main
 * window, ending diagnostics and reaching the live display's third gauge. InstallWindowHooks sets
 * the connection hooks before FollowConnectedUnit runs, the new-window hook before the window
 * table's rows are installed, and installs the silence watch last.
 */
#include "app/WindowHooks.h"

#include "app/FrmVNLmain.h"
#include "app/UnitSilence.h"
#include "app/WindowTable.h"
#include "base/Globals.h"
#include "calibration/ReturnToDiagnostics.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmComms.h"
#include "device/ConnectionSequence.h"
#include "live/DiagnosticsSession.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmLiveDisp.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"
#include "windows/MainWindow.h"
#include "windows/NewWindowHook.h"
#include "windows/ShownUnit.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

void showConnectionWindow(ConnectionField focus) {
  FrmComms& comms = Window<FrmComms>();
  comms.show();
  // repaint draws the window at once, before the focus moves, rather than at a later event-loop
  // pass.
  comms.repaint();
  if (focus == ConnectionField::PortButtons)
    comms.FocusPortButton(0);
  else
    comms.FocusResponders();
}

void fitWindowsToUnit() {
  // A coverage word read from the previous unit must not be written to this one.
  gAlarmCoverageRead = false;
  // Reaching each window through Window<> creates it if it did not exist, so every one of them is
  // fitted to the new unit.
  Window<FrmVNLmain>().UpdateState();
  Window<FrmAlarms>().UpdateState();
  Window<FrmBoardCfg>().UpdateState();
  Window<frmRegRW>().UpdateState();
  Window<FrmDiagnostics>().UpdateState();
  Window<FrmLiveDisp>().UpdateState();
  // Blanked so that no quantity read from the previous unit stays on the live display.
  Window<FrmLiveDisp>().BlankQuantities();
  Window<frmDynamicBoardCfg>().UpdateState();
}

}  // namespace

void InstallWindowHooks() {
  ConnectionWindowHooks hooks;
  hooks.showConnectionWindow = showConnectionWindow;
  hooks.fitWindowsToUnit = fitWindowsToUnit;
  SetConnectionWindowHooks(std::move(hooks));
  FollowConnectedUnit();
  Windows::SetNewWindowHook(SetUpNewWindow);
  WindowTable::InstallProgramWindows();
  // The first accessor returns null while no main window exists; the second creates it.
  MainWindow::Install([]() -> MainWindow* { return ExistingWindow<FrmVNLmain>(); },
                      []() -> MainWindow* { return &Window<FrmVNLmain>(); });
  SetDiagnosticsSessionEnd(DiagnosticsSession::End);
  FrmDumpLoad::SetDiagnosticsEnd(FrmDiagnostics::EndIfRunning);
  SetReturnToDiagnostics([] { Window<FrmDiagnostics>().ShowAgain(); });
  SetThirdGaugeFollower([](bool visible) { Window<FrmLiveDisp>().ShowThirdGauge(visible); });
  InstallUnitSilenceWatch();
}
