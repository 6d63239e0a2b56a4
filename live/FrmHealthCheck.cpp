#include "live/FrmHealthCheck.h"

#include <QLabel>

#include "app/NamedControls.h"

FrmHealthCheck::FrmHealthCheck(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmHealthCheck"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmHealthCheck::UpdateState() {}
