#include "registertools/frmRegRW.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "base/NamedControls.h"

frmRegRW::frmRegRW(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmRegRW"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  TxtRegister = form.TextBox(QStringLiteral("TxtRegister"));
  LstRegister = form.List(QStringLiteral("LstRegister"));
}

void frmRegRW::UpdateState() {}
