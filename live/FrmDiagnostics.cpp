#include "live/FrmDiagnostics.h"

#include <QLabel>
#include <QPushButton>

#include "app/Globals.h"
#include "app/NamedControls.h"

FrmDiagnostics::FrmDiagnostics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FrmDiagnostics"));
  setWindowTitle(objectName());  // the window's name until it has its own caption
  NamedControls form(this);
  barUnitType = form.SideBar();
  LblSerial = form.Label(QStringLiteral("LblSerial"));
  LblSlave = form.Label(QStringLiteral("LblSlave"));
  LblQ = form.Label(QStringLiteral("LblQ"));
  LblTP = form.Label(QStringLiteral("LblTP"));
  LblResistance = form.Label(QStringLiteral("LblResistance"));
  LblPickup = form.Label(QStringLiteral("LblPickup"));
  BtnStatus = form.Button(QStringLiteral("BtnStatus"), QStringLiteral("Status"));
  BtnVerify = form.Button(QStringLiteral("BtnVerify"), QStringLiteral("Verify"));
  BtnWorking = form.Button(QStringLiteral("BtnWorking"), QStringLiteral("Working"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
}

void FrmDiagnostics::UpdateState() {}

// Until the diagnostics issue adds the register write-back: ends the view and
// hides the window, which is all that may safely happen without it.
void FrmDiagnostics::StopDiagnosticsLiveDisplay() {
  gDiagnosticsLiveActive = false;
  gStatusLiveActive = false;
  gQMeasurementActive = false;
  gAbortRequested = false;
  hide();
}
