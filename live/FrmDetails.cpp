#include "live/FrmDetails.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmDetails::FrmDetails(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDetails"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmDetails::UpdateState() {}
