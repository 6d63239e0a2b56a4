/*
 * Opens, closes and hides the verification and working-copies windows. Showing fits a window to
 * the connected unit first, and closing goes through a press of the window's own OK button.
 */
#include "calibration/CalibrationWindows.h"

#include <QCoreApplication>
#include <QPointer>

#include "base/ScopeGuards.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace CalibrationWindows {
void ShowVerification() {
  FrmVerify& verify = Window<FrmVerify>();
  verify.UpdateState();
  ShowAndRepaint(verify);
  verify.ReClickTab();
}

void ShowWorkingCopies() {
  // Held as a QPointer because processEvents can close and delete the window, and the check below
  // then sees null.
  QPointer<FrmWorking> working = &Window<FrmWorking>();
  working->UpdateState();
  ShowAndRepaint(*working);
  // The window is disabled and painted before the long read starts.
  working->setEnabled(false);
  QCoreApplication::processEvents();
  BusyGuard busy;
  // Closed while its first paint was processed: nothing to fill.
  if (working) RefreshWorkingValues();
}

void CloseVerification() {
  if (WindowVisible<FrmVerify>()) ExistingWindow<FrmVerify>()->PressOk();
}

void CloseWorkingCopies() {
  if (WindowVisible<FrmWorking>()) ExistingWindow<FrmWorking>()->PressOk();
}

void HideBoth() {
  if (FrmWorking* working = ExistingWindow<FrmWorking>()) working->hide();
  if (FrmVerify* verify = ExistingWindow<FrmVerify>()) verify->hide();
}

bool VerificationShown() { return WindowVisible<FrmVerify>(); }

}  // namespace CalibrationWindows
