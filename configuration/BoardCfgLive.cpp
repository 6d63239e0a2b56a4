#include "configuration/BoardCfgLive.h"

#include <QApplication>

#include "app/LivePacing.h"
#include "base/Globals.h"
#include "base/Windows.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "platform/Dialogs.h"

void UpdateBoardCfgLiveDisplay() {
  if (gBoardResetting) return;
  if (gAbortRequested) {
    Dialogs::MsgBox("Board configuration ABORTED.", Msg::OKOnly | Msg::Information, "Information");
    gAbortRequested = false;
    gAbortableOperation = false;
    gBoardCfgLiveActive = false;
    return;
  }
  QWidget* active = QApplication::activeWindow();
  QWidget* view = gUnitType == kUnitVS31Dynamic ? static_cast<QWidget*>(ExistingWindow<frmDynamicBoardCfg>())
                                 : static_cast<QWidget*>(ExistingWindow<FrmBoardCfg>());
  if (!view || active != view) return;
  gLiveOutputIndex = static_cast<int16_t>((gLiveOutputIndex + 1) % 4);
  gActivityFrame = static_cast<int16_t>((gActivityFrame + 1) % 6);
  WaitForNextWholeSecond();
}
