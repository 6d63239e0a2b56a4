#include "configuration/FrmAlarms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "base/NamedControls.h"
#include "platform/forms/FormComboBox.h"

FrmAlarms::FrmAlarms(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmAlarms"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  CmbOutVar = form.Combo(QStringLiteral("CmbOutVar"));
  auto add = [this](QWidget* w, const QString& name) {
    w->setObjectName(name);
    layout()->addWidget(w);
  };
  for (int k = 0; k < 3; ++k) {
    BtnOutput[k] = new QCheckBox(QStringLiteral("Analogue %1").arg(k + 1), this);
    add(BtnOutput[k], QStringLiteral("BtnOutput_%1").arg(k));
  }
  BtnSpecial = new QCheckBox(QStringLiteral("User-defined range"), this);
  add(BtnSpecial, QStringLiteral("BtnSpecial"));
  CmbState = new FormComboBox(this);
  add(CmbState, QStringLiteral("CmbState"));
  Txt4Val[3] = form.TextBox(QStringLiteral("Txt4Val_3"));
  Txt20Val[3] = form.TextBox(QStringLiteral("Txt20Val_3"));
}

void FrmAlarms::UpdateState() {}

void FrmAlarms::DisableUserAlarmControls(bool disable) {
  Txt4Val[3]->setEnabled(!disable);
  Txt20Val[3]->setEnabled(!disable);
}
