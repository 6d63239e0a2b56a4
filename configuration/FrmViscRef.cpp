#include "configuration/FrmViscRef.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmViscRef::FrmViscRef(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmViscRef"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}
