#include "live/FrmDetails.h"

#include <QLabel>
#include <QPushButton>

#include "base/NamedControls.h"

FrmDetails::FrmDetails(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDetails"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::hide);
}

void FrmDetails::UpdateState() {}
