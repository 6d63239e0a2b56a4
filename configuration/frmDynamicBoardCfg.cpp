#include "configuration/frmDynamicBoardCfg.h"

#include <QLabel>

#include "app/NamedControls.h"

frmDynamicBoardCfg::frmDynamicBoardCfg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmDynamicBoardCfg"));
  NamedControls form(this);
  lblSerial = form.Label(QStringLiteral("lblSerial"));
  lblSlave = form.Label(QStringLiteral("lblSlave"));
}

void frmDynamicBoardCfg::UpdateState() {}

void frmDynamicBoardCfg::LoadCurrentValues() {}

void frmDynamicBoardCfg::StopDynamicBoardCfgLiveDisplay() {}
