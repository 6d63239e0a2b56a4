#include "live/FrmDiagnostics.h"

#include <QLabel>
#include <QPushButton>

#include "app/WindowServices.h"
#include "base/Globals.h"
#include "base/NamedControls.h"
#include "base/Windows.h"
#include "calibration/FixBits.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "live/FrmStatus.h"
#include "platform/Dialogs.h"

namespace {

// Closes a window the way its own OK button does, when it is shown.
template <class W>
void PressOKWhenVisible() {
  if (W* window = ExistingWindow<W>(); window && window->isVisible())
    PressButton(window->template findChild<QAbstractButton*>(QStringLiteral("BtnOK")));
}

}  // namespace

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
  BtnVerify = form.Button(QStringLiteral("BtnVerify"), QStringLiteral("Verify Calculations"));
  BtnWorking = form.Button(QStringLiteral("BtnWorking"), QStringLiteral("Working Coefficients"));
  BtnOK = form.Button(QStringLiteral("BtnOK"), QStringLiteral("OK"));
  connect(BtnVerify, &QPushButton::clicked, this, [this] { BtnVerify_Click(); });
  connect(BtnWorking, &QPushButton::clicked, this, [this] { BtnWorking_Click(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { StopDiagnosticsLiveDisplay(); });
}

void FrmDiagnostics::UpdateState() { BtnWorking->setVisible(gUnitType != 3); }

void FrmDiagnostics::BtnVerify_Click() {
  if (gSimulationMode)
    Dialogs::MsgBox(QStringLiteral("Under simulated board response, this window is accessible only for completeness to "
                                   "give you a feel for the software. Since board functionality is not included in "
                                   "the simulation, attempting to use this window will NOT change any values or "
                                   "produce any results."),
                    Msg::Information | Msg::OKOnly, QStringLiteral("Simulated Board"));
  if (gQMeasurementActive) return;
  PressOKWhenVisible<FrmStatus>();
  PressOKWhenVisible<FrmWorking>();
  FrmVerify& verify = Window<FrmVerify>();
  verify.UpdateState();
  verify.show();
  verify.repaint();
  verify.ReClickTab();
}

void FrmDiagnostics::BtnWorking_Click() {
  if (gQMeasurementActive) return;
  PressOKWhenVisible<FrmStatus>();
  PressOKWhenVisible<FrmVerify>();
  FrmWorking& working = Window<FrmWorking>();
  working.UpdateState();
  working.show();
  working.repaint();
}

// Ends the view: every fix of the verification window and any Q request end
// with it, and the windows opened from here close.
void FrmDiagnostics::StopDiagnosticsLiveDisplay() {
  gDiagnosticsLiveActive = false;
  gStatusLiveActive = false;
  FixBits::Write(0);
  gQMeasurementActive = false;
  gAbortRequested = false;
  if (QWidget* status = ExistingWindow<FrmStatus>()) status->hide();
  if (QWidget* working = ExistingWindow<FrmWorking>()) working->hide();
  if (QWidget* verify = ExistingWindow<FrmVerify>()) verify->hide();
  hide();
}
