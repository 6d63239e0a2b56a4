#include "registertools/FrmDumpLoad.h"

#include <QLabel>
#include <QLineEdit>

#include "app/NamedControls.h"

FrmDumpLoad::FrmDumpLoad(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDumpLoad"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  TxtFilename = form.TextBox(QStringLiteral("TxtFilename"));
}

void FrmDumpLoad::UpdateState(bool& /*bForHealthCheck*/) {}
