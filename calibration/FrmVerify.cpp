#include "calibration/FrmVerify.h"

#include <QLabel>
#include <QPushButton>

#include "app/NamedControls.h"

FrmVerify::FrmVerify(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmVerify"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
}
