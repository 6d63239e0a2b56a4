#include "configuration/frmDynamicBoardCfg.h"

#include <QLabel>

#include "base/Globals.h"
#include "base/NamedControls.h"

frmDynamicBoardCfg::frmDynamicBoardCfg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmDynamicBoardCfg"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  lblSerial = form.Label(QStringLiteral("lblSerial"));
  lblSlave = form.Label(QStringLiteral("lblSlave"));
}

void frmDynamicBoardCfg::UpdateState() {}

void frmDynamicBoardCfg::LoadCurrentValues() {}

// Ends the view and hides the window.
void frmDynamicBoardCfg::StopDynamicBoardCfgLiveDisplay() {
  gBoardCfgLiveActive = false;
  gAbortRequested = false;
  hide();
}
