#include "live/FrmStatus.h"

#include <QLabel>

#include "base/NamedControls.h"

FrmStatus::FrmStatus(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmStatus"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  LblFlags_4 = form.Label(QStringLiteral("LblFlags_4"), QStringLiteral("4-20mA output 3 in alarm"));
}
