#include "configuration/FrmViscRef.h"

#include <QLabel>

#include "base/NamedControls.h"

FrmViscRef::FrmViscRef(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmViscRef"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmViscRef::ReadViscosityReference() {}
