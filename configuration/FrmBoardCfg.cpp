#include "configuration/FrmBoardCfg.h"

#include <QLabel>
#include <QPushButton>

#include "base/Globals.h"
#include "base/NamedControls.h"
#include "base/Windows.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"

FrmBoardCfg::FrmBoardCfg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmBoardCfg"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  BtnCfgAlarms = form.Button(QStringLiteral("BtnCfgAlarms"), QStringLiteral("Alarms"));
  BtnRefCfg = form.Button(QStringLiteral("BtnRefCfg"), QStringLiteral("Referral"));
  BtnCfgSpecFN = form.Button(QStringLiteral("BtnCfgSpecFN"), QStringLiteral("Special functions"));
  BtnCfgRefVisc = form.Button(QStringLiteral("BtnCfgRefVisc"), QStringLiteral("Viscosity referral"));
}

void FrmBoardCfg::UpdateState() {}

// Until the board-configuration issue: ends the view and puts away the
// window with its companions, which is all a stop may do without it.
void FrmBoardCfg::StopBoardCfgLiveDisplay() {
  gBoardCfgLiveActive = false;
  gAbortRequested = false;
  if (FrmAlarms* w = ExistingWindow<FrmAlarms>()) w->hide();
  if (FrmAPIref* w = ExistingWindow<FrmAPIref>()) w->hide();
  if (FrmMatRef* w = ExistingWindow<FrmMatRef>()) w->hide();
  if (FrmSpecFN* w = ExistingWindow<FrmSpecFN>()) w->hide();
  if (FrmViscRef* w = ExistingWindow<FrmViscRef>()) w->hide();
  hide();
}
