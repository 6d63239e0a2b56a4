#include "calibration/FrmWorking.h"

#include <QLabel>

#include "base/NamedControls.h"

FrmWorking::FrmWorking(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmWorking"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmWorking::UpdateState() {}
