#include "configuration/FrmBoardCfg.h"

#include <QLabel>
#include <QPushButton>

#include "app/NamedControls.h"

FrmBoardCfg::FrmBoardCfg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmBoardCfg"));
  NamedControls form(this);
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  BtnCfgAlarms = form.Button(QStringLiteral("BtnCfgAlarms"), QStringLiteral("Alarms"));
  BtnRefCfg = form.Button(QStringLiteral("BtnRefCfg"), QStringLiteral("Referral"));
  BtnCfgSpecFN = form.Button(QStringLiteral("BtnCfgSpecFN"), QStringLiteral("Special functions"));
  BtnCfgRefVisc = form.Button(QStringLiteral("BtnCfgRefVisc"), QStringLiteral("Viscosity referral"));
}

void FrmBoardCfg::UpdateState() {}

void FrmBoardCfg::StopBoardCfgLiveDisplay() {}
