#include "configuration/FrmAlarms.h"

#include <QComboBox>
#include <QLabel>

#include "base/NamedControls.h"

FrmAlarms::FrmAlarms(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmAlarms"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  CmbOutVar = form.Combo(QStringLiteral("CmbOutVar"));
}

void FrmAlarms::UpdateState() {}
