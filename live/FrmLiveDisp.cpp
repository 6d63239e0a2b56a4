#include "live/FrmLiveDisp.h"

#include <QLabel>
#include <QPushButton>

#include "base/Globals.h"
#include "base/NamedControls.h"

FrmLiveDisp::FrmLiveDisp(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmLiveDisp"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial_0 = form.Label(QStringLiteral("LblSerial_0"));
  LblSlave_0 = form.Label(QStringLiteral("LblSlave_0"));
  BtnStart = form.Button(QStringLiteral("BtnStart"), QStringLiteral("Start"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
}

void FrmLiveDisp::UpdateState() {}

void FrmLiveDisp::BlankQuantities() {}

// Until the live-display issue: ends the view.
void FrmLiveDisp::StopDataLoggingLiveDisplay() { gDataLoggingLiveActive = false; }
