/*
 * Builds the communications window, titles it, and takes its responder combo box and OK button
 * from NamedControls by object name.
 */
#include "device/FrmComms.h"

#include <QComboBox>
#include <QPushButton>

#include "app/NamedControls.h"

FrmComms::FrmComms(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmComms"));
  setWindowTitle(QStringLiteral("Communications"));
  NamedControls form(this);
  CmbResponses = form.Combo(QStringLiteral("CmbResponses"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
}
