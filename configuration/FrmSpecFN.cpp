#include "configuration/FrmSpecFN.h"

#include <QLabel>

#include "base/NamedControls.h"

FrmSpecFN::FrmSpecFN(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSpecFN"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
}
