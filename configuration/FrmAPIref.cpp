#include "configuration/FrmAPIref.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmAPIref::FrmAPIref(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmAPIref"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}
