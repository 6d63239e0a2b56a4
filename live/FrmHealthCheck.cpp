/*
 * Builds the "Health Check" window: a white fixed-size dialog with a unit-type side bar, the
 * connected unit's address and serial number, rows of red value labels for time periods,
 * stabilities, temperature, pickup, Q, air density and air point check, an OK button that also
 * serves as ABORT, and a status panel. It implements HealthCheck::View: the run writes each value
 * through SetCaption, keyed by Label, writes the status line through SetStatus, and switches OK to
 * "ABORT" through SetOkCaption, and every such write repaints at once. UpdateState chooses which
 * rows apply to the connected unit. PerformHealthCheck runs the check against this window and a
 * local HealthCheckDumpWindow, and hands the run a callback that prepends the report to a file.
 */
#include "live/FrmHealthCheck.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/HealthCheckReport.h"
#include "platform/Twips.h"
#include "registertools/HealthCheckDumpWindow.h"
#include "windows/OperationStop.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using HealthCheck::Label;

namespace {

// Geometry in twips; kRowHeight is the height Make gives every label.
constexpr int kClientWidth = 5535;
constexpr int kClientHeight = 3390;
constexpr int kSideBarHeight = 3015;
constexpr int kSideBarWidth = 375;
constexpr int kRowHeight = 255;
// The register whose support in gDatabase decides whether the time period A row is shown.
constexpr int16_t kTimePeriodA = 286;

const QColor kRed(255, 0, 0);

// Creates a label one row high at a twips position. Value labels get red text so they stand apart
// from their captions.
QLabel* Make(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
             bool value = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(Twips::Rect(left, top, width, kRowHeight));
  if (value) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, kRed);
    label->setPalette(p);
  }
  return label;
}

}  // namespace

FrmHealthCheck::FrmHealthCheck(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmHealthCheck"));
  setWindowTitle(QStringLiteral("Health Check"));
  CentreOnMainAtFirstShowing(this);
  setFixedSize(Twips::Size(kClientWidth, kClientHeight));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  QFont f = font();
  f.setPointSizeF(8.25);
  f.setBold(true);
  setFont(f);

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kSideBarHeight));

  // The header labels get a larger font and a fixed height of 300 twips, which replaces the row
  // height Make gave them.
  QFont large = f;
  large.setPointSizeF(9.75);
  Label9 = Make(this, "Label9", QStringLiteral("Slave address: "), 480, 120, 1680);
  LblSlave = Make(this, "LblSlave", QString(), 2160, 120, 600);
  LblSlave->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label10 = Make(this, "Label10", QStringLiteral("Serial Number: "), 2880, 120, 1680);
  LblSerial = Make(this, "LblSerial", QString(), 4560, 120, 960);
  ShowConnectedUnitIn(LblSlave, LblSerial);
  for (QLabel* l : {Label9, LblSlave, Label10, LblSerial}) {
    l->setFont(large);
    l->setFixedHeight(Twips::ToPixels(300));
  }
  // The number follows its caption with the caption's blank kept, however
  // wide the font draws the caption.
  Label10->resize(std::max(Label10->width(), Label10->fontMetrics().horizontalAdvance(Label10->text()) + 1),
                  Label10->height());
  // geometry().right() is the last pixel of the possibly widened caption, so +1 places the serial
  // number directly after it.
  LblSerial->move(Label10->geometry().right() + 1, LblSerial->y());

  LblTimePeriodALegend = Make(this, "LblTimePeriodALegend", QStringLiteral("Time period A:"), 480, 480, 1440);
  LblTimePeriodA = Make(this, "LblTimePeriodA", QString(), 1920, 480, 1200, true);
  LblUnits1Legend = Make(this, "LblUnits1Legend", QStringLiteral("µs"), 3120, 480, 480);
  LblStabilityALegend = Make(this, "LblStabilityALegend", QStringLiteral("Stability: +/- "), 3600, 480, 1200);
  LblTPAStab = Make(this, "LblTPAStab", QString(), 4800, 480, 360, true);
  LblUnits2Legend = Make(this, "LblUnits2Legend", QStringLiteral("ns"), 5160, 480, 375);

  LblTimePeriodLegend = Make(this, "LblTimePeriodLegend", QStringLiteral("Time period:"), 480, 840, 1440);
  LblTimePeriod = Make(this, "LblTimePeriod", QString(), 1920, 840, 1200, true);
  Label11 = Make(this, "Label11", QStringLiteral("µs"), 3120, 840, 480);
  Label2 = Make(this, "Label2", QStringLiteral("Stability: +/- "), 3600, 840, 1200);
  LblTPstab = Make(this, "LblTPstab", QString(), 4800, 840, 360, true);
  Label12 = Make(this, "Label12", QStringLiteral("ns"), 5160, 840, 375);

  Label3 = Make(this, "Label3", QStringLiteral("Temperature: "), 480, 1200, 1440);
  LblTemperature = Make(this, "LblTemperature", QString(), 1920, 1200, 1200, true);
  LblTempUnits = Make(this, "LblTempUnits", QString(), 3120, 1200, 480);
  Label4 = Make(this, "Label4", QStringLiteral("Stability: +/- "), 3600, 1200, 1200);
  LblTempStab = Make(this, "LblTempStab", QString(), 4800, 1200, 480, true);
  Label13 = Make(this, "Label13", QStringLiteral("°"), 5280, 1200, 255);

  Label5 = Make(this, "Label5", QStringLiteral("Coil pickup level:"), 480, 1560, 1800);
  LblPickup = Make(this, "LblPickup", QString(), 2280, 1560, 1200, true);
  Label14 = Make(this, "Label14", QStringLiteral("mV"), 3480, 1560, 600);

  LblQLegend = Make(this, "LblQLegend", QStringLiteral("Q measurement: "), 480, 1920, 1800);
  LblQ = Make(this, "LblQ", QString(), 2280, 1920, 1680, true);

  lblAirDensityLegend = Make(this, "lblAirDensityLegend", QStringLiteral("Air density:"), 480, 2280, 1800);
  LblAirDensity = Make(this, "LblAirDensity", QString(), 2280, 2280, 1200, true);
  lblAirDensityUnits = Make(this, "lblAirDensityUnits", QStringLiteral("kg/m³"), 3480, 2280, 720);

  lblAirPointCheckLegend = Make(this, "lblAirPointCheckLegend", QStringLiteral("Air point check: "), 480, 2640, 1800);
  LblAirCheck = Make(this, "LblAirCheck", QString(), 2280, 2640, 1200, true);
  lblAirPointCheckUnits = Make(this, "lblAirPointCheckUnits", QStringLiteral("µs"), 3480, 2640, 600);

  // Period A and Q rows start hidden; UpdateState shows them for units that have them.
  for (QLabel* hidden : {LblTimePeriodALegend, LblTimePeriodA, LblUnits1Legend, LblStabilityALegend, LblTPAStab,
                         LblUnits2Legend, LblQLegend, LblQ})
    hidden->hide();

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setGeometry(Twips::Rect(4200, 2520, 1215, 375));
  BtnOK->setAutoDefault(false);
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));
  // OK is declared to OperationStop with a predicate that is true only while its caption reads
  // "ABORT".
  OperationStop::DeclareControl(BtnOK, {[this] { return BtnOK->text() == QStringLiteral("ABORT"); }});
  connect(BtnOK, &QPushButton::clicked, this, &FrmHealthCheck::BtnOK_Click);

  PnlStatus = new QLabel(this);
  PnlStatus->setObjectName(QStringLiteral("PnlStatus"));
  PnlStatus->setGeometry(Twips::Rect(0, 3000, kClientWidth, 390));
  PnlStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

// Reads only the unit's type and its register support. Period A rows show when register
// kTimePeriodA is supported, and the plain period row is then relabelled "Time period B:". The Q,
// air density and air check rows show for every unit type except kUnitVS31Dynamic.
void FrmHealthCheck::UpdateState() {
  const bool periodA = gDatabase().IsSupportedRegister(kTimePeriodA);
  for (QLabel* l : {LblTimePeriodALegend, LblTimePeriodA, LblUnits1Legend, LblStabilityALegend, LblTPAStab,
                    LblUnits2Legend})
    l->setVisible(periodA);
  const bool air = gConnectedUnit().UnitType() != kUnitVS31Dynamic;
  LblQLegend->setVisible(air);
  LblQ->setVisible(air);
  LblTimePeriodLegend->setText(periodA ? QStringLiteral("Time period B:") : QStringLiteral("Time period:"));
  for (QLabel* l : {lblAirDensityLegend, LblAirDensity, lblAirDensityUnits, lblAirPointCheckLegend, LblAirCheck,
                    lblAirPointCheckUnits})
    l->setVisible(air);
}

// Maps each HealthCheck label to its value label; a value outside the listed enumerators falls
// back to LblTimePeriod.
QLabel* FrmHealthCheck::ValueLabel(Label label) const {
  switch (label) {
    case Label::TimePeriodA: return LblTimePeriodA;
    case Label::TPAStab: return LblTPAStab;
    case Label::TimePeriod: return LblTimePeriod;
    case Label::TPstab: return LblTPstab;
    case Label::Temperature: return LblTemperature;
    case Label::TempUnits: return LblTempUnits;
    case Label::TempStab: return LblTempStab;
    case Label::Pickup: return LblPickup;
    case Label::Q: return LblQ;
    case Label::AirDensity: return LblAirDensity;
    case Label::AirCheck: return LblAirCheck;
  }
  return LblTimePeriod;
}

// Each result appears as soon as it is known.
void FrmHealthCheck::SetCaption(Label label, const QString& text) {
  QLabel* l = ValueLabel(label);
  l->setText(text);
  l->repaint();
}

// Reads back the shown text, so the run can use a value it wrote earlier.
QString FrmHealthCheck::Caption(Label label) const { return ValueLabel(label)->text(); }

void FrmHealthCheck::SetStatus(const QString& text) {
  PnlStatus->setText(text);
  PnlStatus->repaint();
}

void FrmHealthCheck::SetOkCaption(const QString& text) {
  BtnOK->setText(text);
  BtnOK->repaint();
}

void FrmHealthCheck::FocusOk() { BtnOK->setFocus(); }

// One button does both jobs. While it reads "ABORT", a click only requests the abort and leaves
// the window up. Otherwise the flag is cleared, so an earlier abort request does not carry into
// the next run, and the window is hidden.
void FrmHealthCheck::BtnOK_Click() {
  if (BtnOK->text() == QStringLiteral("ABORT")) {
    gAbortRequested = true;
    return;
  }
  gAbortRequested = false;
  hide();
}

void FrmHealthCheck::closeEvent(QCloseEvent* event) {
  // With no run in progress, the close goes ahead as normal.
  if (!HealthCheck::Running()) return QWidget::closeEvent(event);
  // The run writes into this window: it is kept, and the run stops.
  event->ignore();
  gAbortRequested = true;
  hide();
}

// The report callback receives a file name and prepends a report built from this window's captions
// and the last measured series, returning what PrependHealthCheckReport returns. The dump window
// lives only for the length of this call.
void PerformHealthCheck() {
  FrmHealthCheck& window = Window<FrmHealthCheck>();
  HealthCheckDumpWindow dump;
  HealthCheck::PerformHealthCheck(window, dump, HealthCheck::LiveDevice(), [&window](const QString& file) {
    return PrependHealthCheckReport(file, window, HealthCheck::LastSeries());
  });
}
