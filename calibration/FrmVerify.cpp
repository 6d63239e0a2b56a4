/*
 * Builds and runs the verification window: six tab pages, each pairing fix check boxes and value
 * boxes with a result label, laid out in twips. Checking a box or committing a value goes to
 * Verification, and RefreshVerifyValues fills fields back through Show and ShowUpdating, with this
 * window as the view. Choosing a page reads that page's values, or computes the air point check on
 * the last page. Handlers that may wait on the line hold InUse, so a close meanwhile only hides
 * the window and deletion waits for the last handler. RunBusy keeps one BusyGuard over nested
 * operations.
 */
#include "calibration/FrmVerify.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "calibration/AirPointCheck.h"
#include "calibration/ReturnToDiagnostics.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/ConnectedUnit.h"
#include "platform/Twips.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "windows/MainMenuRules.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using Verification::Fix;

namespace {

const QColor kBlue(0, 0, 192);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);

// Layout is in twips, turned into pixels by the Twips helpers. Rows start at kRowTop and step by
// kRowStep, so row 2 (pressure) sits 720 + 2 * 480 = 1680 twips down its page.
constexpr int kRowTop = 720;
constexpr int kRowStep = 480;
constexpr int kFixLeft = 300;
constexpr int kValueLeft = 3900;
constexpr int kWidth = 9525;
constexpr int kHeight = 5010;
constexpr int kTabWidth = 8850;

void SetColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
}

// Each reading appears as soon as it is read.
void Repaint(QWidget* w) { w->repaint(); }

// Works on a copy of the font it is given, so the widget the font came from keeps its own font.
// The size is in points, and fractions are allowed.
QFont WithSize(QFont f, double points, bool bold) {
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

// The value boxes take digits, sign, both decimal symbols and Backspace.
// The boxes take no exponent; an "E" goes in all the same, so that the entry
// is refused rather than read as other digits ("1E40" as 140).
QChar VerifyKey(QChar c) {
  // QChar(8) is Backspace. Any other character maps to the null QChar.
  if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QChar(8) ||
      c == QLatin1Char('e') || c == QLatin1Char('E'))
    return c;
  return {};
}

// Whether the unit refers viscosity at all.
bool RefViscosityOffered() { return gConnectedUnit().OffersViscosityReferral(); }

}  // namespace

// A fixed-size top-level dialog with only a title and a close button. Pages are built in order, so
// each page's tab index equals the number passed to BuildPage.
FrmVerify::FrmVerify(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmVerify"));
  setWindowTitle(QStringLiteral("Verify Calculations"));
  setFont(WithSize(font(), 8.25, true));
  SetColour(this, QPalette::Window, Qt::white);
  setAutoFillBackground(true);
  setFixedSize(Twips::Size(kWidth, kHeight));

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, 375, kHeight));

  // Each caption is followed by its value, whatever width the font gives the caption.
  auto captioned = [this](const char* captionName, const QString& caption, const char* valueName, int left) {
    // adjustSize shrinks the caption to its text. The value label then starts one pixel past the
    // caption's right edge, with the same top and height and a width of 1500 twips.
    QLabel* c = NamedLabel(this, QString::fromLatin1(captionName), caption, Twips::Rect(left, 120, 1500, 255));
    c->adjustSize();
    QLabel* value = NamedLabel(this, QString::fromLatin1(valueName), {}, c->geometry());
    value->move(c->geometry().right() + 1, c->y());
    value->resize(Twips::ToPixels(1500), c->height());
    return value;
  };
  LblSlave = captioned("Label1", QStringLiteral("Slave address: "), "LblSlave", 600);
  LblSerial = captioned("Label2", QStringLiteral("Serial Number: "), "LblSerial", 3600);
  ShowConnectedUnitIn(LblSlave, LblSerial);

  TabFixings = new QTabWidget(this);
  TabFixings->setObjectName(QStringLiteral("TabFixings"));
  TabFixings->setGeometry(Twips::Rect(525, 480, kTabWidth, 3600));
  TabFixings->setUsesScrollButtons(false);
  TabFixings->tabBar()->setFont(WithSize(font(), 8.25, false));
  {
    const QSignalBlocker quiet(TabFixings);
    // Page 0
    QWidget* page =
        BuildPage(0, QStringLiteral("Dens K Factors"), QStringLiteral("Line density"), LblLineDensityResult);
    BtnFixTimePeriod = FixRow(page, 0, QStringLiteral("BtnFixTimePeriod"), QStringLiteral("Time period"));
    TxtTimePeriod = ValueBox(page, 0, QStringLiteral("TxtTimePeriod"));
    BtnFixTemperature[0] = FixRow(page, 1, QStringLiteral("BtnFixTemperature_0"), QStringLiteral("Temperature"));
    TxtTemperature[0] = ValueBox(page, 1, QStringLiteral("TxtTemperature_0"));
    // Pressure gets a caption, not a check box: it has no fix bit, and its boxes go through
    // EnterPressure instead. The caption is indented 270 twips from the check boxes' left edge.
    LblFixPressure[0] = NamedLabel(page, QStringLiteral("LblFixPressure_0"), QStringLiteral("Pressure"),
                                   Twips::Rect(kFixLeft + 270, kRowTop + 2 * kRowStep, 2400, 315));
    TxtPressure[0] = ValueBox(page, 2, QStringLiteral("TxtPressure_0"));
    // Page 1
    page = BuildPage(1, QStringLiteral("Ref Density"), QStringLiteral("Ref density"), LblBaseDensityResult);
    BtnFixLineDensity = FixRow(page, 0, QStringLiteral("BtnFixLineDensity"), QStringLiteral("Line density"));
    TxtLineDensity = ValueBox(page, 0, QStringLiteral("TxtLineDensity"));
    BtnFixTemperature[1] = FixRow(page, 1, QStringLiteral("BtnFixTemperature_1"), QStringLiteral("Temperature"));
    TxtTemperature[1] = ValueBox(page, 1, QStringLiteral("TxtTemperature_1"));
    LblFixPressure[1] = NamedLabel(page, QStringLiteral("LblFixPressure_1"), QStringLiteral("Pressure"),
                                   Twips::Rect(kFixLeft + 270, kRowTop + 2 * kRowStep, 2400, 315));
    TxtPressure[1] = ValueBox(page, 2, QStringLiteral("TxtPressure_1"));
    // Page 2
    page = BuildPage(2, QStringLiteral("Special Function"), QStringLiteral("Special function"), LblSpecialFNResult);
    BtnFixBaseDensity = FixRow(page, 0, QStringLiteral("BtnFixBaseDensity"), QStringLiteral("Base density"));
    TxtBaseDensity = ValueBox(page, 0, QStringLiteral("TxtBaseDensity"));
    BtnFixTemperature[2] = FixRow(page, 1, QStringLiteral("BtnFixTemperature_2"), QStringLiteral("Temperature"));
    TxtTemperature[2] = ValueBox(page, 1, QStringLiteral("TxtTemperature_2"));
    // Page 3
    page = BuildPage(3, QStringLiteral("Visc V Factors"), QStringLiteral("Dynamic viscosity"), LblDynViscosityResult);
    BtnFixQ = FixRow(page, 0, QStringLiteral("BtnFixQ"), QStringLiteral("Q"));
    TxtQ = ValueBox(page, 0, QStringLiteral("TxtQ"));
    // Page 4
    page = BuildPage(4, QStringLiteral("Ref Viscosity"), QStringLiteral("Ref viscosity"), LblBaseViscosityResult);
    // BuildPage gives only page 4's headings and legend these fixed names, so they can be found
    // here. ShowRefViscosityControls hides them together with the rows.
    lblItemsToFixHeading = page->findChild<QLabel*>(QStringLiteral("lblItemsToFixHeading"));
    lblValueHeading = page->findChild<QLabel*>(QStringLiteral("lblValueHeading"));
    lblBaseViscosityLegend = page->findChild<QLabel*>(QStringLiteral("lblBaseViscosityLegend"));
    BtnFixDynViscosity = FixRow(page, 0, QStringLiteral("BtnFixDynViscosity"), QStringLiteral("Dynamic viscosity"));
    TxtDynViscosity = ValueBox(page, 0, QStringLiteral("TxtDynViscosity"));
    BtnFixTemperature[3] = FixRow(page, 1, QStringLiteral("BtnFixTemperature_3"), QStringLiteral("Temperature"));
    TxtTemperature[3] = ValueBox(page, 1, QStringLiteral("TxtTemperature_3"));
    // Shares the rows' area and shows only in their place, when ShowRefViscosityControls is given
    // false.
    lblRefViscSwitchedOff =
        NamedLabel(page, QStringLiteral("lblRefViscSwitchedOff"), QStringLiteral("Referred viscosity is switched off."),
                   Twips::Rect(150, 600, kTabWidth - 300, 1200));
    lblRefViscSwitchedOff->setFont(WithSize(font(), 12, true));
    lblRefViscSwitchedOff->setAlignment(Qt::AlignCenter);
    lblRefViscSwitchedOff->setWordWrap(true);
    lblRefViscSwitchedOff->hide();
    // Page 5
    page = BuildPage(5, QStringLiteral("Air Check"), QStringLiteral("Air check"), LblAirCheckResult);
    LblPleaseWait = NamedLabel(page, QStringLiteral("LblPleaseWait"), QStringLiteral("Please wait - calculating..."),
                               Twips::Rect(150, 600, kTabWidth - 300, 1200));
    LblPleaseWait->setFont(WithSize(font(), 12, true));
    LblPleaseWait->setAlignment(Qt::AlignCenter);
    SetColour(LblPleaseWait, QPalette::WindowText, kRed);
    LblPleaseWait->hide();
    // Signals are still blocked here, and currentChanged is connected further down, so choosing
    // the starting page reads nothing.
    TabFixings->setCurrentIndex(Verification::kDesignPage);
  }

  // LblInfo and LblUpdating share one rectangle. ShowUpdating and the tab handler keep at most one
  // of them visible, and never the reminder on the air-check page.
  LblInfo = NamedLabel(this, QStringLiteral("LblInfo"),
                       QStringLiteral("You must press <Enter> for the new fixed value to be accepted."),
                       Twips::Rect(525, 4200, 6000, 600));
  LblInfo->setTextFormat(Qt::PlainText);
  LblInfo->setWordWrap(true);
  LblInfo->setFont(WithSize(font(), 9.75, true));
  SetColour(LblInfo, QPalette::WindowText, kRed);
  LblUpdating =
      NamedLabel(this, QStringLiteral("LblUpdating"), QStringLiteral("Updating..."), Twips::Rect(525, 4200, 6000, 600));
  LblUpdating->setFont(WithSize(font(), 9.75, true));
  SetColour(LblUpdating, QPalette::WindowText, kGreen);
  LblUpdating->hide();

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  // Both buttons end 150 twips in from the right edge. OK starts at 9525 - 150 - 1125 = 8250, and
  // Refresh one button plus a 120-twip gap further left, at 7005.
  BtnOK->setGeometry(Twips::Rect(kWidth - 150 - 1125, 4320, 1125, 420));
  BtnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
  BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
  BtnRefresh->setGeometry(Twips::Rect(kWidth - 150 - 2 * 1125 - 120, 4320, 1125, 420));
  for (QPushButton* b : {BtnOK, BtnRefresh}) b->setAutoDefault(false);
  // OK comes first in the tab order.
  setTabOrder(BtnOK, TabFixings);
  setTabOrder(TabFixings, BtnRefresh);

  // toggled fires for setChecked as well as for clicks, so Form_Activate's updates run these
  // handlers too. The temperature boxes pass their index to one shared handler.
  WireFix(BtnFixLineDensity, Fix::LineDensity);
  WireFix(BtnFixBaseDensity, Fix::BaseDensity);
  WireFix(BtnFixTimePeriod, Fix::TimePeriod);
  WireFix(BtnFixQ, Fix::Q);
  WireFix(BtnFixDynViscosity, Fix::Viscosity);
  for (int i = 0; i < Verification::kTemperatureBoxes; ++i)
    connect(BtnFixTemperature[static_cast<size_t>(i)], &QCheckBox::toggled, this,
            [this, i] { BtnFixTemperature_Click(i); });

  // Each committed entry runs inside RunBusy, with the fix box's state sent along with the text,
  // and a FormatError puts focus back in the box. Single boxes pass index 0; temperature boxes
  // pass their page index.
  WireEntry(TxtLineDensity, BtnFixLineDensity, Fix::LineDensity, 0);
  WireEntry(TxtBaseDensity, BtnFixBaseDensity, Fix::BaseDensity, 0);
  WireEntry(TxtTimePeriod, BtnFixTimePeriod, Fix::TimePeriod, 0);
  WireEntry(TxtQ, BtnFixQ, Fix::Q, 0);
  WireEntry(TxtDynViscosity, BtnFixDynViscosity, Fix::Viscosity, 0);
  for (int i = 0; i < Verification::kTemperatureBoxes; ++i)
    WireEntry(TxtTemperature[static_cast<size_t>(i)], BtnFixTemperature[static_cast<size_t>(i)], Fix::Temperature, i);
  // Pressure boxes have no fix box; the index tells EnterPressure which box sent the text.
  for (int i = 0; i < Verification::kPressureBoxes; ++i) {
    QLineEdit* box = TxtPressure[static_cast<size_t>(i)];
    connect(new EntryFilter(box, VerifyKey), &EntryFilter::Committed, this, [this, box, i] {
      RunBusy([this, box, i] {
        if (Verification::EnterPressure(i, box->text(), *this) == Verification::Entry::FormatError) box->setFocus();
      });
    });
  }

  connect(TabFixings, &QTabWidget::currentChanged, this, [this] {
    // Switching pages keeps the reminder hidden while an update shows and on the air-check page,
    // then reads the new page.
    LblInfo->setVisible(LblUpdating->isHidden() && TabFixings->currentIndex() != Verification::kAirCheckPage);
    TabFixings_Click();
  });
  connect(BtnRefresh, &QPushButton::clicked, this, [this] { ReClickTab(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOK_Click(); });

  // Centred on the primary screen's available area. With no screen reported, the window keeps its
  // default place.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Adds one tab page and returns it, storing the new result label through the reference. Pages
// other than 4 get numbered names: page 2's headings are Label12 and Label22, its legend Label32,
// under Line3. kResults holds six names, so page must be 0 to 5.
QWidget* FrmVerify::BuildPage(int page, const QString& caption, const QString& legend, QLabel*& result) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("TabFixings_Page_%1").arg(page));
  w->setAutoFillBackground(true);
  SetColour(w, QPalette::Window, Qt::white);
  if (page < Verification::kAirCheckPage) {
    QFont heading = font();
    heading.setUnderline(true);
    const bool named = page == 4;
    QLabel* items =
        NamedLabel(w, named ? QStringLiteral("lblItemsToFixHeading") : QStringLiteral("Label%1").arg(10 + page),
                   QStringLiteral("Items to fix"), Twips::Rect(kFixLeft, 240, 2700, 255));
    QLabel* value = NamedLabel(w, named ? QStringLiteral("lblValueHeading") : QStringLiteral("Label%1").arg(20 + page),
                               QStringLiteral("Value"), Twips::Rect(kValueLeft, 240, 2250, 255));
    items->setFont(heading);
    value->setFont(heading);
  }
  auto* line = new QFrame(w);
  line->setObjectName(QStringLiteral("Line%1").arg(page + 1));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(Twips::Rect(150, 2220, kTabWidth - 300, 30));
  NamedLabel(w, page == 4 ? QStringLiteral("lblBaseViscosityLegend") : QStringLiteral("Label%1").arg(30 + page), legend,
             Twips::Rect(kFixLeft, 2490, 2700, 255));
  static const char* const kResults[] = {"LblLineDensityResult",  "LblBaseDensityResult",   "LblSpecialFNResult",
                                         "LblDynViscosityResult", "LblBaseViscosityResult", "LblAirCheckResult"};
  result = NamedLabel(w, QString::fromLatin1(kResults[page]), {}, Twips::Rect(kValueLeft, 2490, 3600, 255));
  SetColour(result, QPalette::WindowText, kRed);
  TabFixings->addTab(w, caption);
  return w;
}

QCheckBox* FrmVerify::FixRow(QWidget* page, int row, const QString& name, const QString& caption) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(name);
  box->setGeometry(Twips::Rect(kFixLeft, kRowTop + row * kRowStep, 2850, 315));
  SetColour(box, QPalette::WindowText, kBlue);
  return box;
}

QLineEdit* FrmVerify::ValueBox(QWidget* page, int row, const QString& name) {
  auto* box = new QLineEdit(page);
  box->setObjectName(name);
  // The box starts 30 twips above its row and is 345 tall against the check box's 315, so their
  // bottoms line up. Row 1 runs from 1170 to 1515.
  box->setGeometry(Twips::Rect(kValueLeft, kRowTop + row * kRowStep - 30, 2250, 345));
  box->setFont(WithSize(font(), 8.25, false));
  SetColour(box, QPalette::Text, kBlue);
  return box;
}

void FrmVerify::WireFix(QCheckBox* box, Fix fix) {
  connect(box, &QCheckBox::toggled, this, [this, box, fix] { BtnFix_Click(box, fix); });
}

void FrmVerify::WireEntry(QLineEdit* box, QCheckBox* fixBox, Fix fix, int index) {
  connect(new EntryFilter(box, VerifyKey), &EntryFilter::Committed, this, [this, box, fixBox, fix, index] {
    RunBusy([this, box, fixBox, fix, index] {
      if (Verification::EnterValue(fix, index, box->text(), fixBox->isChecked(), *this) ==
          Verification::Entry::FormatError)
        box->setFocus();
    });
  });
}

// --- Public operations ----------------------------------------------------------

void FrmVerify::UpdateState() {
  // Tab 3 is enabled only for a viscometer, and tab 4 only when referred viscosity is offered.
  // Page 0's pressure row shows or hides with the unit type.
  TabFixings->setTabEnabled(3, gConnectedUnit().IsViscometer());
  TabFixings->setTabEnabled(4, RefViscosityOffered());
  LblFixPressure[0]->setVisible(!gConnectedUnit().IsVeltrix());
  TxtPressure[0]->setVisible(!gConnectedUnit().IsVeltrix());
}

void FrmVerify::ReClickTab() { TabFixings_Click(); }

void FrmVerify::Form_Activate() {
  if (!isVisible()) return;
  const InUse inUse(*this);
  // Verification::Activate is given lastGoodFixBits_ and returns the register 22 bits to show, and
  // optionally the viscosity source.
  const Verification::Activation state = Verification::Activate(lastGoodFixBits_);
  // With no source reported, the page-4 controls stay as they were, and kinematicFix_ becomes
  // false because an empty optional compares unequal to Kinematic. SwitchedOff shows the message
  // instead of the rows; otherwise the box caption names the viscosity kind.
  if (state.source) {
    const bool on = *state.source != Verification::ViscositySource::SwitchedOff;
    ShowRefViscosityControls(on);
    if (on)
      BtnFixDynViscosity->setText(*state.source == Verification::ViscositySource::Kinematic
                                      ? QStringLiteral("Kinematic viscosity")
                                      : QStringLiteral("Dynamic viscosity"));
  }
  kinematicFix_ = state.source == Verification::ViscositySource::Kinematic;
  const int16_t bits = state.fixBits;
  // A box whose state changes runs its click handling, as a click would.
  auto follow = [bits](QCheckBox* box, int16_t bit) { box->setChecked((bits & bit) != 0); };
  follow(BtnFixLineDensity, Verification::FixBit(Fix::LineDensity, false));
  follow(BtnFixBaseDensity, Verification::FixBit(Fix::BaseDensity, false));
  // All four temperature boxes follow the one temperature bit. The first box that changes runs
  // BtnFixTemperature_Click, which sets the rest while its guard is up.
  for (QCheckBox* box : BtnFixTemperature) follow(box, Verification::FixBit(Fix::Temperature, false));
  follow(BtnFixTimePeriod, Verification::FixBit(Fix::TimePeriod, false));
  follow(BtnFixQ, Verification::FixBit(Fix::Q, false));
  // kinematicFix_ picks which viscosity bit the box follows.
  follow(BtnFixDynViscosity, Verification::FixBit(Fix::Viscosity, kinematicFix_));
}

// --- Handlers ----------------------------------------------------------------------

void FrmVerify::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Each time the window becomes the active one, its check boxes are brought in line with the
  // unit.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void FrmVerify::closeEvent(QCloseEvent* event) {
  // Any close clears all fixes. Releasing busy_ ends the hold even while an operation still waits
  // on the line, and RunBusy's own reset afterwards does nothing. While handlers hold InUse,
  // delete-on-close is swapped for deleteWhenDone_.
  Verification::ClearAllFixes();
  // Whatever the window was doing ends with it: the background checks run again.
  busy_.reset();
  if (inUse_ > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    deleteWhenDone_ = true;
  }
  QWidget::closeEvent(event);
}

FrmVerify::InUse::~InUse() {
  // Only the last InUse to end deletes a window that was closed meanwhile. deleteLater waits for
  // the event loop, so the handler returns first.
  if (--window_.inUse_ > 0 || !window_.deleteWhenDone_) return;
  window_.deleteWhenDone_ = false;
  window_.deleteLater();
}

// The window's reads and writes hold gBusy, so the background checks keep
// off the line meanwhile; an operation started inside another runs within
// the outer one's hold.
void FrmVerify::RunBusy(const std::function<void()>& operation) {
  const InUse inUse(*this);
  // Only the outermost call takes and drops the hold; a nested call sees busy_ already set and
  // just runs.
  if (busy_) {
    operation();
    return;
  }
  busy_.emplace();
  operation();
  busy_.reset();
}

void FrmVerify::PutBack(QCheckBox* box) {
  // Flips the box back with its signals blocked, so the undo does not run the click handler again.
  const QSignalBlocker quiet(box);
  box->setChecked(!box->isChecked());
}

void FrmVerify::BtnFix_Click(QCheckBox* box, Fix fix) {
  const InUse inUse(*this);
  // A refused fix puts the box back. An accepted one rereads only the fields that FixMask names
  // for that fix.
  if (!Verification::ClickFix(fix, box->isChecked())) {
    PutBack(box);
    return;
  }
  RefreshVerifyValues(Verification::FixMask(fix), *this);
}

void FrmVerify::BtnFixTemperature_Click(int index) {
  // Setting the other temperature boxes below fires toggled for each of them. This flag turns
  // those nested calls away, so only the clicked box reaches the unit.
  if (temperatureClick_) return;
  const InUse inUse(*this);
  temperatureClick_ = true;
  QCheckBox* clicked = BtnFixTemperature[static_cast<size_t>(index)];
  if (Verification::ClickFix(Fix::Temperature, clicked->isChecked())) {
    RefreshVerifyValues(Verification::FixMask(Fix::Temperature, index), *this);
    // Values are refreshed first, then the other pages' boxes are brought into step with the
    // clicked one.
    for (QCheckBox* box : BtnFixTemperature) box->setChecked(clicked->isChecked());
  } else {
    PutBack(clicked);
  }
  temperatureClick_ = false;
}

void FrmVerify::TabFixings_Click() {
  RunBusy([this] {
    // A hidden window reads nothing.
    if (!isVisible()) return;
    const int page = TabFixings->currentIndex();
    if (page == Verification::kAirCheckPage)
      CalculateAirPointCheck();
    else if (page >= 0)
      RefreshVerifyValues(Verification::PageMask(page), *this);
  });
}

void FrmVerify::PressOk() { PressButton(BtnOK); }

void FrmVerify::BtnOK_Click() {
  const InUse inUse(*this);
  // Clears every fix before going back to the diagnostics. hide does not close the window, so
  // closeEvent does not run here.
  Verification::ClearAllFixes();
  ReturnToDiagnostics();
  hide();
}

void FrmVerify::CalculateAirPointCheck() {
  HourglassGuard hourglass;
  // The result is cleared and the wait message painted before the blocking read.
  // AirPointCheckCaption gives an empty caption on any failure, which leaves the result blank.
  LblAirCheckResult->clear();
  Repaint(LblAirCheckResult);
  LblPleaseWait->show();
  Repaint(LblPleaseWait);
  LblAirCheckResult->setText(AirPointCheckCaption());
  LblPleaseWait->hide();
}

void FrmVerify::ShowRefViscosityControls(bool bShow) {
  // Shows page 4's headings, rows, legend and result, or hides them and shows the switched-off
  // message in their place.
  for (QWidget* w : std::initializer_list<QWidget*>{lblItemsToFixHeading, lblValueHeading, BtnFixDynViscosity,
                                                    TxtDynViscosity, BtnFixTemperature[3], TxtTemperature[3],
                                                    lblBaseViscosityLegend, LblBaseViscosityResult})
    w->setVisible(bShow);
  lblRefViscSwitchedOff->setVisible(!bShow);
}

// --- Readings ------------------------------------------------------------------------

void FrmVerify::ShowUpdating(bool updating) {
  // The reminder is for the pages with value boxes; the air check has none.
  LblInfo->setVisible(!updating && TabFixings->currentIndex() != Verification::kAirCheckPage);
  LblUpdating->setVisible(updating);
  // The label now shown is painted at once, before the reads that follow.
  Repaint(updating ? LblUpdating : LblInfo);
}

void FrmVerify::Show(Field field, const QString& text) {
  // Writes into a value box or a result label, whichever the widget is, and paints it. Temperature
  // and pressure go into every box of their kind, so each page shows the same reading.
  auto put = [&text](QWidget* w) {
    if (auto* box = qobject_cast<QLineEdit*>(w))
      box->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
      label->setText(text);
    Repaint(w);
  };
  switch (field) {
    case Field::TxtLineDensity:
      put(TxtLineDensity);
      break;
    case Field::LblLineDensityResult:
      put(LblLineDensityResult);
      break;
    case Field::TxtBaseDensity:
      put(TxtBaseDensity);
      break;
    case Field::LblBaseDensityResult:
      put(LblBaseDensityResult);
      break;
    case Field::TxtTimePeriod:
      put(TxtTimePeriod);
      break;
    case Field::TxtTemperature:
      for (QLineEdit* box : TxtTemperature) put(box);
      break;
    case Field::TxtPressure:
      for (QLineEdit* box : TxtPressure) put(box);
      break;
    case Field::LblSpecialFNResult:
      put(LblSpecialFNResult);
      break;
    case Field::TxtQ:
      put(TxtQ);
      break;
    case Field::LblDynViscosityResult:
      put(LblDynViscosityResult);
      break;
    case Field::TxtDynViscosity:
      put(TxtDynViscosity);
      break;
    case Field::LblBaseViscosityResult:
      put(LblBaseViscosityResult);
      break;
  }
}
