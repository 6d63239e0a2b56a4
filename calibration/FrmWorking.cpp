#include "calibration/FrmWorking.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmWorking::FrmWorking(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmWorking"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmWorking::UpdateState() {}
