#include "configuration/FrmSpecFN.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmSpecFN::FrmSpecFN(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSpecFN"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}
