#include "configuration/FrmMatRef.h"

#include <QLabel>

#include "base/NamedControls.h"

FrmMatRef::FrmMatRef(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmMatRef"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}

void FrmMatRef::ReadMaterialReference() {}
