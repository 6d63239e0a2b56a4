#include "configuration/FrmMatRef.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmMatRef::FrmMatRef(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmMatRef"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}
