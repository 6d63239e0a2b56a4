#include "calibration/FrmVerify.h"

#include <QLabel>
#include <QPushButton>

#include "app/NamedControls.h"

FrmVerify::FrmVerify(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmVerify"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
}
