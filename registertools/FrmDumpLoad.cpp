#include "registertools/FrmDumpLoad.h"

#include <QLabel>
#include <QLineEdit>

#include "base/NamedControls.h"

FrmDumpLoad::FrmDumpLoad(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDumpLoad"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  TxtFilename = form.TextBox(QStringLiteral("TxtFilename"));
}

void FrmDumpLoad::UpdateState(bool& /*bForHealthCheck*/) {}
