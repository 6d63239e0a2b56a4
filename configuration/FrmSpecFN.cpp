#include "configuration/FrmSpecFN.h"

#include <QLabel>

#include <QLayout>

#include "base/NamedControls.h"
#include "platform/forms/FormComboBox.h"

FrmSpecFN::FrmSpecFN(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmSpecFN"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  CmbFNname = new FormComboBox(this);
  CmbFNname->setObjectName(QStringLiteral("CmbFNname"));
  layout()->addWidget(CmbFNname);
  CmbFNunits = new FormComboBox(this);
  CmbFNunits->setObjectName(QStringLiteral("CmbFNunits"));
  layout()->addWidget(CmbFNunits);
}

void FrmSpecFN::SelectSpecialFunctionType() {}
