#include "configuration/FrmAlarms.h"

#include <QComboBox>
#include <QLabel>

#include "app/NamedControls.h"

FrmAlarms::FrmAlarms(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmAlarms"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  CmbOutVar = form.Combo(QStringLiteral("CmbOutVar"));
}

void FrmAlarms::UpdateState() {}
