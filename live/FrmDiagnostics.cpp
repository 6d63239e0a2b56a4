/*
 * Builds the diagnostics window and ties it to the diagnostics session, the status window and the
 * calibration windows. UpdateState fits the controls to DecideDiagnosticsLayout and adds the
 * diagnostics registers to the pool; ApplyPass then puts each pass record's frame, readings and Q
 * texts on the widgets. OK, the title-bar close and EndIfRunning all end through
 * StopDiagnosticsLiveDisplay, which clears the live flags, ends the session or writes the fix bits
 * 0, and hides this window and the others. The Status, Working and Verify buttons close the two
 * other windows before showing theirs, and do nothing while a Q measurement is on.
 */
#include "live/FrmDiagnostics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "calibration/FixBits.h"
#include "calibration/CalibrationWindows.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "live/DiagnosticsPass.h"
#include "live/DiagnosticsSession.h"
#include "live/FrmStatus.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/TextColour.h"
#include "windows/ImageStore.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

constexpr int kSideBarWidth = 375;
constexpr int kClientWidth = 5790;
constexpr int kClientHeight = 4695;
// The live frame's rows, in twips inside the frame.
constexpr int kRowTop = 330;
// Rows are 330 twips apart and 270 high, leaving 60 between them.
constexpr int kRowStep = 330;
constexpr int kCaptionLeft = 150;
constexpr int kCaptionWidth = 2700;
constexpr int kValueLeft = 2880;
constexpr int kValueWidth = 1200;
constexpr int kRowHeight = 270;
// The frame's top in the window; lamp tops add it to the row tops inside the frame.
constexpr int kLiveTop = 390;
constexpr int kLiveWidth = 4230;
constexpr int kLiveHeight = 1995;
// Centred in a 270-twip row with an offset of (270 - 165) / 2 = 52 twips.
constexpr int kLampSize = 165;

const QColor kValueColour(255, 0, 0);
const QColor kLiveColour(0, 0, 255);
// A lit lamp is filled red; an unlit one is white, and both keep a red border.
const QColor kLampOn(255, 0, 0);
const QColor kLampOff(255, 255, 255);

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  return button;
}

FilledShape* Lamp(QWidget* parent, const char* name, int left, int top) {
  // Each lamp starts unlit and hidden; UpdateState shows the lamps with the trap column.
  auto* lamp = new FilledShape(FilledShape::Kind::Rectangle, kLampOff, parent);
  lamp->setObjectName(QLatin1String(name));
  lamp->SetBorderColor(kLampOn);
  lamp->setGeometry(Twips::Rect(left, top, kLampSize, kLampSize));
  lamp->hide();
  return lamp;
}

// The top of row n of the live frame, in the frame's twips.
constexpr int RowTop(int row) { return kRowTop + row * kRowStep; }

void CloseStatus() {
  // Presses the status window's OK, so its own closing steps run, and only while it is visible.
  if (WindowVisible<FrmStatus>()) ExistingWindow<FrmStatus>()->PressOk();
}

// The status window, then the working-copies and verification windows.
void HideOthers() {
  // Here the status window is only hidden, without its OK.
  if (FrmStatus* status = ExistingWindow<FrmStatus>()) status->hide();
  CalibrationWindows::HideBoth();
}

}  // namespace

FrmDiagnostics::FrmDiagnostics(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmDiagnostics"));
  setWindowTitle(QStringLiteral("Diagnostics"));
  setFixedSize(Twips::Size(kClientWidth, kClientHeight));

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  Label1 = NamedLabel(this, "Label1", QStringLiteral("Slave address: "), Twips::Rect(480, 90, 1500, 255));
  LblSlave = NamedLabel(this, "LblSlave", QString(), Twips::Rect(1980, 90, 600, 255));
  Label2 = NamedLabel(this, "Label2", QStringLiteral("Serial Number: "), Twips::Rect(2940, 90, 1560, 255));
  LblSerial = NamedLabel(this, "LblSerial", QString(), Twips::Rect(4500, 90, 1200, 255));
  ShowConnectedUnitIn(LblSlave, LblSerial);

  FraLive = new QGroupBox(QStringLiteral("Live"), this);
  FraLive->setObjectName(QStringLiteral("FraLive"));
  FraLive->setGeometry(Twips::Rect(960, kLiveTop, kLiveWidth, kLiveHeight));
  // Bold frame with a blue underlined title; each row below sets its own labels back to normal
  // weight.
  FraLive->setStyleSheet(
      QStringLiteral("QGroupBox#FraLive { font-weight: bold; } "
                     "QGroupBox#FraLive::title { color: rgb(0,0,255); text-decoration: underline; }"));
  // Makes a caption and a red value label inside the frame at row index.
  auto row = [this](const char* captionName, const QString& caption, const char* valueName, int index,
                    QLabel** captionLabel, QLabel** valueLabel) {
    *captionLabel = NamedLabel(FraLive, captionName, caption,
                               Twips::Rect(kCaptionLeft, RowTop(index), kCaptionWidth, kRowHeight));
    (*captionLabel)->setStyleSheet(QStringLiteral("font-weight: normal;"));
    *valueLabel =
        NamedLabel(FraLive, valueName, QString(), Twips::Rect(kValueLeft, RowTop(index), kValueWidth, kRowHeight));
    (*valueLabel)->setStyleSheet(QStringLiteral("font-weight: normal;"));
    SetTextColour(*valueLabel, kValueColour);
  };
  row("Label50", QStringLiteral("Transducer time period (µs):"), "LblTP", 0, &Label50, &LblTP);
  row("Label51B", QStringLiteral("Transducer TP B (µs):"), "lblTPB", 1, &Label51B, &lblTPB);
  row("Label51", QStringLiteral("PRT resistance (ohms):"), "LblResistance", 2, &Label51, &LblResistance);
  row("Label52", QStringLiteral("Coil pick-up voltage (mV):"), "LblPickup", 3, &Label52, &LblPickup);
  row("lblCalcCycleTimeLegend", QStringLiteral("Calculation cycle time (s):"), "lblCalcCycleTime", 4,
      &lblCalcCycleTimeLegend, &lblCalcCycleTime);
  // Shown by UpdateState only on a unit with two time periods.
  Label51B->hide();
  lblTPB->hide();

  // The trap column, right of the frame at its left-hand position.
  lblTrappedHeading =
      NamedLabel(this, "lblTrappedHeading", QStringLiteral("Trapped?"), Twips::Rect(4920, kLiveTop, 840, 255));
  lblTrappedHeading->hide();
  // 390 + 330 + 52 = 772 twips; row B's lamp comes 330 lower at 1102, and the AB lamp sits between
  // them at 937, further right.
  const int rowA = kLiveTop + RowTop(0) + (kRowHeight - kLampSize) / 2;
  const int rowB = kLiveTop + RowTop(1) + (kRowHeight - kLampSize) / 2;
  shpTrappedA = Lamp(this, "shpTrappedA", 5070, rowA);
  shpTrappedB = Lamp(this, "shpTrappedB", 5070, rowB);
  shpTrappedAB = Lamp(this, "shpTrappedAB", 5400, (rowA + rowB) / 2);

  BtnWorking = NamedButton(this, "BtnWorking", QStringLiteral("Working Coefficients"), Twips::Rect(480, 2550, 2160, 390));
  BtnVerify = NamedButton(this, "BtnVerify", QStringLiteral("Verify Calculations"), Twips::Rect(480, 3030, 2160, 390));
  BtnStatus = NamedButton(this, "BtnStatus", QStringLiteral("Status"), Twips::Rect(480, 3510, 2160, 390));

  fraDoQ = new QFrame(this);
  fraDoQ->setObjectName(QStringLiteral("fraDoQ"));
  fraDoQ->setFrameShape(QFrame::StyledPanel);
  fraDoQ->setGeometry(Twips::Rect(3480, 2490, 2130, 1080));
  BtnDoQ = NamedButton(fraDoQ, "BtnDoQ", QStringLiteral("Q Measurement"), Twips::Rect(165, 135, 1800, 390));
  LblQ = NamedLabel(fraDoQ, "LblQ", QString(), Twips::Rect(165, 615, 1800, 300));
  LblQ->setAlignment(Qt::AlignCenter);
  SetTextColour(LblQ, kValueColour);

  PicMoonPhase = NamedLabel(this, "PicMoonPhase", QString(), Twips::Rect(2880, 3990, 480, 480));
  PicMoonPhase->setScaledContents(true);
  // Starts at the current shared frame, so reopening continues the activity picture where it
  // stood.
  PicMoonPhase->setPixmap(ImageStore::PicMoonPhase(gActivityFrame));

  BtnOK = NamedButton(this, "BtnOK", QStringLiteral("OK"), Twips::Rect(4410, 4080, 1200, 390));
  // Escape presses OK.
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));

  connect(BtnOK, &QPushButton::clicked, this, &FrmDiagnostics::BtnOK_Click);
  connect(BtnDoQ, &QPushButton::clicked, this, &FrmDiagnostics::BtnDoQ_Click);
  connect(BtnStatus, &QPushButton::clicked, this, &FrmDiagnostics::BtnStatus_Click);
  connect(BtnVerify, &QPushButton::clicked, this, &FrmDiagnostics::BtnVerify_Click);
  connect(BtnWorking, &QPushButton::clicked, this, &FrmDiagnostics::BtnWorking_Click);
}

void FrmDiagnostics::UpdateState() {
  const DiagnosticsLayout layout = DecideDiagnosticsLayout();
  // Only the frame's left position changes; its top stays as built.
  FraLive->move(layout.liveFrameLeft, FraLive->y());
  Label50->setText(layout.timePeriodCaption);
  Label51B->setVisible(layout.timePeriodB);
  lblTPB->setVisible(layout.timePeriodB);
  for (QWidget* w : std::initializer_list<QWidget*>{fraDoQ, BtnDoQ, LblQ, BtnWorking, BtnVerify})
    w->setVisible(layout.qControls);
  for (QWidget* w : std::initializer_list<QWidget*>{lblTrappedHeading, shpTrappedA, shpTrappedB, shpTrappedAB})
    w->setVisible(layout.trapColumn);
  lblCalcCycleTimeLegend->setVisible(layout.cycleTime);
  lblCalcCycleTime->setVisible(layout.cycleTime);
  // The Status button shows on every unit.
  BtnStatus->setVisible(true);
  // Adds the pool registers, so the passes that follow can read them from the pool.
  DiagnosticsSession::AddDiagnosticsRegistersToPool();
}

void FrmDiagnostics::EndIfRunning() {
  // Any one of a running session, the live flag, this window shown or the verification window
  // shown is enough to stop.
  if (DiagnosticsSession::Running() || gDiagnosticsLiveActive || WindowVisible<FrmDiagnostics>() ||
      CalibrationWindows::VerificationShown())
    Window<FrmDiagnostics>().StopDiagnosticsLiveDisplay();
}

void FrmDiagnostics::StopDiagnosticsLiveDisplay() {
  Cursor::SetHourglass();
  // The live flags go first, so no further pass or status refresh runs while the diagnostics end.
  gDiagnosticsLiveActive = false;
  gStatusLiveActive = false;
  gQMeasurementActive = false;
  ToolLiveViewRun().End();  // a closed window's view offers no Abort
  // Every fix of the verification window and any Q request end here; with a
  // run on, only on the unit the run started on.
  if (DiagnosticsSession::Running())
    DiagnosticsSession::End();
  else
    FixBits::Write(0);
  Cursor::SetDefault();
  // Clears any stop request left by the ending.
  gAbortRequested = false;
  // The other windows are hidden before this one.
  HideOthers();
  hide();
}

void FrmDiagnostics::HideAll() {
  HideOthers();
  // ExistingWindow is used, so no diagnostics window is made just to hide it.
  if (FrmDiagnostics* diagnostics = ExistingWindow<FrmDiagnostics>()) diagnostics->hide();
}

void FrmDiagnostics::ShowOpening() {
  // A placeholder until a Q result is shown.
  LblQ->setText(QStringLiteral("....."));
  ShowAndRepaint(*this);
  BtnOK->setFocus();
}

void FrmDiagnostics::ClearReadings() {
  LblTP->clear();
  LblResistance->clear();
  LblPickup->clear();
}

void FrmDiagnostics::closeEvent(QCloseEvent* event) {
  // Closed from its title bar: the diagnostics end as by OK.
  if (DiagnosticsSession::Running() || gDiagnosticsLiveActive) StopDiagnosticsLiveDisplay();
  QWidget::closeEvent(event);
}

void FrmDiagnostics::ApplyPass(const DiagnosticsPassRecord& record) {
  // Each part of the record is optional; an absent one leaves its widget unchanged.
  if (record.activityFrame) PicMoonPhase->setPixmap(ImageStore::PicMoonPhase(*record.activityFrame));
  if (record.readings) ShowReadings(*record.readings);
  if (record.qResult) LblQ->setText(*record.qResult);
  // The current Q text goes through FinishedQText, and the frame's title goes back to "Live".
  if (record.qFinished) ShowQTexts({.result = FinishedQText(LblQ->text()), .liveFrame = QStringLiteral("Live")});
}

void FrmDiagnostics::ShowReadings(const DiagnosticsReadings& r) {
  LblTP->setText(r.timePeriod);
  if (r.timePeriodB) lblTPB->setText(*r.timePeriodB);
  LblResistance->setText(r.resistance);
  LblPickup->setText(r.pickup);
  // The lamps are recoloured even while the trap column is hidden.
  if (r.status) SetTrapLamps(*r.status);
  if (r.cycleTime) lblCalcCycleTime->setText(*r.cycleTime);
}

void FrmDiagnostics::SetTrapLamps(uint32_t status) {
  const std::array<bool, 3> lit = TrapLampsLit(status);
  const std::array<FilledShape*, 3> lamps = {shpTrappedA, shpTrappedB, shpTrappedAB};
  // Lamps and lit states share the order A, B, AB.
  for (size_t i = 0; i < lamps.size(); ++i) lamps[i]->SetFillColor(lit[i] ? kLampOn : kLampOff);
}

void FrmDiagnostics::ShowQTexts(const QMeasurementTexts& texts) {
  if (texts.result) LblQ->setText(*texts.result);
  if (texts.liveFrame) FraLive->setTitle(*texts.liveFrame);
}

void FrmDiagnostics::BtnOK_Click() { StopDiagnosticsLiveDisplay(); }

void FrmDiagnostics::BtnDoQ_Click() {
  // PressQButton gets the steps that close the working-copies, status and verification windows,
  // and the texts it returns are shown.
  ShowQTexts(PressQButton([] {
    CalibrationWindows::CloseWorkingCopies();
    CloseStatus();
    CalibrationWindows::CloseVerification();
  }));
}

void FrmDiagnostics::BtnStatus_Click() {
  if (gQMeasurementActive) return;
  CalibrationWindows::CloseWorkingCopies();
  CalibrationWindows::CloseVerification();
  FrmStatus& status = Window<FrmStatus>();
  status.UpdateState();
  ShowAndRepaint(status);
  // The status window is painted and its events handled before its live refresh is switched on.
  QCoreApplication::processEvents();
  gStatusLiveActive = true;
}

void FrmDiagnostics::BtnVerify_Click() {
  // In simulation the message shows even when a Q measurement then stops the button.
  if (gSimulationMode)
    Dialogs::MsgBox(QStringLiteral("Under simulated board response, this window is accessible only for completeness to "
                                   "give you a feel for the software. Since board functionality is not included in "
                                   "the simulation, attempting to use this window will NOT change any values or "
                                   "produce any results."),
                    Msg::Information, QStringLiteral("Simulated Board"));
  if (gQMeasurementActive) return;
  CloseStatus();
  CalibrationWindows::CloseWorkingCopies();
  CalibrationWindows::ShowVerification();
}

void FrmDiagnostics::BtnWorking_Click() {
  if (gQMeasurementActive) return;
  CloseStatus();
  CalibrationWindows::CloseVerification();
  CalibrationWindows::ShowWorkingCopies();
}

void FrmDiagnostics::ShowAgain() {
  show();
  repaint();
  BtnOK->setFocus();
  QCoreApplication::processEvents();
}

// Unlike ShowAgain, also raises and activates the window.
void FrmDiagnostics::ShowAgainInFront() {
  show();
  raise();
  activateWindow();
  repaint();
  BtnOK->setFocus();
  QCoreApplication::processEvents();
}

// Presses the buttons from code, so their click handlers and guards run as for a user.
void FrmDiagnostics::PressStatus() { PressButton(BtnStatus); }
void FrmDiagnostics::PressWorking() { PressButton(BtnWorking); }
void FrmDiagnostics::PressVerify() { PressButton(BtnVerify); }
