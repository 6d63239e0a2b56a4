/*
 * Builds the dynamic viscometer configuration window at design positions in twips and connects its
 * controls to logic_. logic_ makes the decisions, and the window answers it through its list, box,
 * selection and visibility methods. build creates the controls section by section and only then
 * wires the option groups, combos and number boxes, because the wiring reaches controls that
 * several builders made. Number boxes filter keys through logic_.BoxKey and commit through
 * ValidateAndUpdate. UpdateState fits the V-factor columns and the second output to the connected
 * unit, and OK or closing the window stops the live display.
 */
#include "configuration/frmDynamicBoardCfg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CDatabase.h"
#include "platform/Twips.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/DesignedForm.h"
#include "configuration/FloatEntryBox.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/TextColour.h"
#include "windows/FrmError.h"
#include "windows/UnitHeader.h"
#include "windows/WindowServices.h"

using DynamicCfg::Box;
using DynamicCfg::List;

namespace {

// Design, in twips.
constexpr int kClientWidth = 9375;
constexpr int kClientHeight = 7335;
constexpr int kSideBarWidth = 375;
constexpr int kRowHeight = 285;
constexpr int kGaugeWidth = 990;
constexpr int kGaugeHeight = 510;
// Index 0 is the left column and index 1 the right one. buildVFactors places factors 0 to 2 in
// index 1 and factors 3 to 5 in index 0.
constexpr int kVFactorLabelLeft[2] = {240, 2280};  // range 1, range 2
constexpr int kVFactorBoxLeft[2] = {600, 2640};
constexpr int kVFactorBoxWidth = 1320;
// Row r of a column has top 600 + 375·r: 600, 975 and 1350 twips.
constexpr int kVFactorTop = 600;
constexpr int kVFactorStep = 375;

const QColor kHeadingBlue(0x00, 0x00, 0xC0);
const QColor kValueRed(0xC0, 0x00, 0x00);
const QColor kPanelGrey(0xC0, 0xC0, 0xC0);
const QColor kAlarmRed(0xFF, 0x00, 0x00);


// Only the horizontal position changes; y is kept.
void MoveToLeft(QWidget* w, int left) { w->move(left, w->y()); }

// The window's controls at their design places, in twips.
QLabel* Label(QWidget* parent, const QString& name, const QString& text, int l, int t, int w) {
  // A label sits 30 twips below the given top and is 255 high, so its text lines up with a
  // 285-high box on the same row.
  return Place(new QLabel(text, parent), name, l, t + 30, w, 255);
}

QLabel* Heading(QWidget* parent, const QString& name, const QString& text, int l, int t, int w) {
  // Headings are 360 high, 13.5 point, underlined and blue.
  QLabel* lbl = Place(new QLabel(text, parent), name, l, t, w, 360);
  QFont f = parent->font();
  f.setPointSizeF(13.5);
  f.setUnderline(true);
  lbl->setFont(f);
  SetTextColour(lbl, kHeadingBlue);
  return lbl;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QString& title, int l, int t, int w, int h) {
  return Place(new QGroupBox(title, parent), name, l, t, w, h);
}

QLineEdit* NumberBox(QWidget* parent, const QString& name, int l, int t, int w) {
  // Every number box is one row high and right-aligned.
  auto* txt = Place(new QLineEdit(parent), name, l, t, w, kRowHeight);
  txt->setAlignment(Qt::AlignRight);
  return txt;
}

FormComboBox* Combo(QWidget* parent, const QString& name, int l, int t, int w) {
  return Place(new FormComboBox(parent), name, l, t, w, 315);
}

QRadioButton* Option(QWidget* parent, const QString& name, const QString& text, int l, int t, int w) {
  return Place(new QRadioButton(text, parent), name, l, t, w, 255);
}

void HideAll(std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) w->hide();
}

}  // namespace

// A top-level window with a title, system menu and close button. It centres on the main window the
// first time it shows, and its controls are built here.
frmDynamicBoardCfg::frmDynamicBoardCfg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmDynamicBoardCfg"));
  setWindowTitle(QStringLiteral("VS31 Dynamic Viscometer"));
  CentreOnMainAtFirstShowing(this);
  build();
}

void frmDynamicBoardCfg::build() {
  SetDesignedLook(this, kClientWidth, kClientHeight);
  // The side bar fills the whole left strip, 375 twips wide and the full client height.
  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setObjectName(QStringLiteral("barUnitType"));
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  buildHeader();
  buildDensity();
  buildBubbleFilter();
  buildSystemUnits();
  buildVFactors();
  buildAveraging();
  buildLineDensitySource();
  buildOutputs();

  btnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("btnOK"), 8040, 6840, 1215, 375);
  connect(btnOK, &QPushButton::clicked, this, &frmDynamicBoardCfg::btnOK_Click);
  // Lowered after every control exists, so it stays beneath them.
  barUnitType->lower();

  // Wiring must come after every builder: wireOptions adds radio buttons that buildOutputs and
  // buildLineDensitySource created, and wireBoxes adds boxes from four sections.
  wireOptions();
  wireCombos();
  wireBoxes();
}

void frmDynamicBoardCfg::buildHeader() {
  Label15 = Label(this, QStringLiteral("Label15"), QStringLiteral("Slave address: "), 600, 90, 1500);
  lblSlave = Label(this, QStringLiteral("lblSlave"), QString(), 2100, 90, 600);
  Label17 = Label(this, QStringLiteral("Label17"), QStringLiteral("Serial Number: "), 3000, 90, 1560);
  lblSerial = Label(this, QStringLiteral("lblSerial"), QString(), 4560, 90, 1200);
  // The connected unit's slave address and serial number are filled in at once, then shown in red.
  ShowConnectedUnitIn(lblSlave, lblSerial);
  SetTextColour(lblSlave, kValueRed);
  SetTextColour(lblSerial, kValueRed);
  Label1 = Heading(this, QStringLiteral("Label1"), QStringLiteral("Configuration"), 600, 420, 3000);
}

void frmDynamicBoardCfg::buildDensity() {
  Frame5 = Frame(this, QStringLiteral("Frame5"), QStringLiteral("Density:"), 600, 840, 3300, 1140);
  lblRefDensity = Label(Frame5, QStringLiteral("lblRefDensity"), QStringLiteral("Ref density: "), 120, 330, 1740);
  txtRefDensity = NumberBox(Frame5, QStringLiteral("txtRefDensity"), 1860, 330, 780);
  lblDensityUnits2 = Label(Frame5, QStringLiteral("lblDensityUnits2"), QStringLiteral("kg/m3"), 2700, 330, 600);
  lblRefTemperature =
      Label(Frame5, QStringLiteral("lblRefTemperature"), QStringLiteral("Ref temperature: "), 120, 720, 1740);
  txtRefTemperature = NumberBox(Frame5, QStringLiteral("txtRefTemperature"), 1860, 720, 780);
  lblTemperatureUnits = Label(Frame5, QStringLiteral("lblTemperatureUnits"), QStringLiteral("°C"), 2700, 720, 600);
  // The density frame starts empty of controls; ShowDensityControls decides which rows appear.
  HideAll({lblRefDensity, txtRefDensity, lblDensityUnits2, lblRefTemperature, txtRefTemperature, lblTemperatureUnits});
}

void frmDynamicBoardCfg::buildBubbleFilter() {
  Frame3 = Frame(this, QStringLiteral("Frame3"), QStringLiteral("Bubble Filter:"), 3960, 840, 2520, 1140);
  btnBubbleFilterOff = Option(Frame3, QStringLiteral("btnBubbleFilterOff"), QStringLiteral("Off"), 240, 300, 2100);
  btnBubbleFilterMedium =
      Option(Frame3, QStringLiteral("btnBubbleFilterMedium"), QStringLiteral("Medium"), 240, 570, 2100);
  btnBubbleFilterHigh = Option(Frame3, QStringLiteral("btnBubbleFilterHigh"), QStringLiteral("High"), 240, 840, 2100);
}

void frmDynamicBoardCfg::buildSystemUnits() {
  Frame6 = Frame(this, QStringLiteral("Frame6"), QStringLiteral("System Units:"), 6600, 840, 2655, 1290);
  // The combos start where the widest caption, "Dyn viscosity:", has ended.
  Label3 = Label(Frame6, QStringLiteral("Label3"), QStringLiteral("Temperature: "), 120, 270, 1320);
  cmbTemperatureUnits = Combo(Frame6, QStringLiteral("cmbTemperatureUnits"), 1470, 270, 1065);
  Label10 = Label(Frame6, QStringLiteral("Label10"), QStringLiteral("Density:"), 120, 615, 1320);
  cmbDensityUnits = Combo(Frame6, QStringLiteral("cmbDensityUnits"), 1470, 615, 1065);
  Label11 = Label(Frame6, QStringLiteral("Label11"), QStringLiteral("Dyn viscosity:"), 120, 960, 1320);
  cmbDynViscosityUnits = Combo(Frame6, QStringLiteral("cmbDynViscosityUnits"), 1470, 960, 1065);
  // The kin viscosity row shares the dyn viscosity row's place (top 960) and is hidden when built.
  Label13 = Label(Frame6, QStringLiteral("Label13"), QStringLiteral("Kin viscosity:"), 120, 960, 1320);
  cmbKinViscosityUnits = Combo(Frame6, QStringLiteral("cmbKinViscosityUnits"), 1470, 960, 1065);
  Label13->hide();
  cmbKinViscosityUnits->hide();
}

// Range 1 in the left column, range 2 in the right.
void frmDynamicBoardCfg::buildVFactors() {
  fraVFactors = Frame(this, QStringLiteral("fraVFactors"), QStringLiteral("V Factors:"), 600, 2160, 4080, 1860);
  lblRange1Heading = Label(fraVFactors, QStringLiteral("lblRange1Heading"), QStringLiteral("Range 1"), 240, 270, 1680);
  lblRange2Heading = Label(fraVFactors, QStringLiteral("lblRange2Heading"), QStringLiteral("Range 2"), 2280, 270, 1680);
  for (QLabel* h : {lblRange1Heading, lblRange2Heading}) {
    QFont f = h->font();
    f.setUnderline(true);
    h->setFont(f);
  }
  const char* vNames[3] = {"V0: ", "V1: ", "V2: "};
  for (int k = 0; k < 6; ++k) {
    // Factors 0 to 2 start in the right column and factors 3 to 5 in the left one.
    const int column = k < 3 ? 1 : 0;
    // For example, k = 4 gives row 1, top 600 + 375 = 975, in the left column.
    const int top = kVFactorTop + (k % 3) * kVFactorStep;
    lblVFactor[k] = Label(fraVFactors, Indexed("lblVFactor", k), QLatin1String(vNames[k % 3]),
                          kVFactorLabelLeft[column], top, 360);
    txtVFactor[k] = NumberBox(fraVFactors, Indexed("txtVFactor", k), kVFactorBoxLeft[column], top, kVFactorBoxWidth);
  }
  // A hidden marker at the top of the right column. UpdateState reads its x to place factors 0 to
  // 2 there.
  lblHiddenVFactor = Label(fraVFactors, QStringLiteral("lblHiddenVFactor"), QStringLiteral("Hidden, don't delete me"),
                           kVFactorLabelLeft[1], kVFactorTop, 360);
  txtHiddenVFactor = NumberBox(fraVFactors, QStringLiteral("txtHiddenVFactor"), kVFactorBoxLeft[1], kVFactorTop,
                               kVFactorBoxWidth);
  txtHiddenVFactor->setText(QStringLiteral("Hidden, don't delete me"));
  btnRestoreVFactors = Place(new QPushButton(QStringLiteral("Restore"), fraVFactors),
                             QStringLiteral("btnRestoreVFactors"), 240, 1740, 1095, 375);
  Label4 = Label(fraVFactors, QStringLiteral("Label4"), QStringLiteral("(Restores factory-set V factors)"), 1440, 1770,
                 2520);
  // The restore button and its note are hidden when built.
  HideAll({lblHiddenVFactor, txtHiddenVFactor, btnRestoreVFactors, Label4});
}

void frmDynamicBoardCfg::buildAveraging() {
  Frame4 = Frame(this, QStringLiteral("Frame4"), QStringLiteral("Averaging:"), 4800, 2160, 1800, 900);
  cmbAveraging = Combo(Frame4, QStringLiteral("cmbAveraging"), 180, 360, 975);
  Label12 = Label(Frame4, QStringLiteral("Label12"), QStringLiteral("secs"), 1215, 360, 480);
}

// The unit always takes the referred density here: the choice stays hidden.
void frmDynamicBoardCfg::buildLineDensitySource() {
  Label2 = Label(this, QStringLiteral("Label2"), QStringLiteral("Line density source:"), 5520, 3180, 3375);
  btnEnteredValue =
      Option(this, QStringLiteral("btnEnteredValue"), QStringLiteral("Entered, fixed value"), 5520, 3480, 3375);
  btnFromBaseDensity = Option(this, QStringLiteral("btnFromBaseDensity"),
                              QStringLiteral("From base density  @ 15°C / 60°F"), 5520, 3750, 3375);
  btnFromRefDensity = Option(this, QStringLiteral("btnFromRefDensity"),
                             QStringLiteral("From referred density  @ X°C / Y°F"), 5520, 4020, 3375);
  // The line density row shares Label2's top of 3180 twips; both stay hidden until
  // ShowDensityControls shows this row.
  lblLineDensity = Label(this, QStringLiteral("lblLineDensity"), QStringLiteral("Line density: "), 5520, 3180, 1320);
  txtLineDensity = NumberBox(this, QStringLiteral("txtLineDensity"), 6840, 3180, 1200);
  lblDensityUnits = Label(this, QStringLiteral("lblDensityUnits"), QStringLiteral("kg/m3"), 8100, 3180, 795);
  HideAll({Label2, btnEnteredValue, btnFromBaseDensity, btnFromRefDensity, lblLineDensity, txtLineDensity,
           lblDensityUnits});
}

void frmDynamicBoardCfg::wireOptions() {
  OutputVariable = new OptionGroup(this);
  // Each radio button is registered under its DynamicCfg id, which Select and Selected use.
  OutputVariable->Add(btnDynamic, DynamicCfg::kDynamic);
  OutputVariable->Add(btnKinematic, DynamicCfg::kKinematic);
  OutputVariable->Add(btnDensity, DynamicCfg::kDensity);
  OutputVariable->Add(btnTemperature, DynamicCfg::kTemperature);
  // The output variable click passes no id to the logic.
  connect(OutputVariable, &OptionGroup::clicked, this, [this] { logic_.VariableClicked(); });
  BubbleFilter = new OptionGroup(this);
  BubbleFilter->Add(btnBubbleFilterOff, DynamicCfg::kBubbleOff);
  BubbleFilter->Add(btnBubbleFilterMedium, DynamicCfg::kBubbleMedium);
  BubbleFilter->Add(btnBubbleFilterHigh, DynamicCfg::kBubbleHigh);
  // Selected at design; only a load or a click changes it.
  {
    // Blocking the group's signals keeps the design selection from reaching logic_.BubbleClicked
    // as if the user had clicked.
    const QSignalBlocker block(BubbleFilter);
    BubbleFilter->Select(DynamicCfg::kBubbleMedium);
  }
  connect(BubbleFilter, &OptionGroup::clicked, this, [this](int id) { logic_.BubbleClicked(id); });
  LineDensitySource = new OptionGroup(this);
  LineDensitySource->Add(btnEnteredValue, DynamicCfg::kEnteredValue);
  LineDensitySource->Add(btnFromBaseDensity, DynamicCfg::kFromBaseDensity);
  LineDensitySource->Add(btnFromRefDensity, DynamicCfg::kFromRefDensity);
  connect(LineDensitySource, &OptionGroup::clicked, this, [this](int id) { logic_.SourceClicked(id); });
}

void frmDynamicBoardCfg::wireCombos() {
  connect(cmbAveraging, &FormComboBox::Click, this, [this] { logic_.AveragingClicked(); });
  connect(cmbDensityUnits, &FormComboBox::Click, this, [this] { logic_.DensityUnitsClicked(); });
  connect(cmbTemperatureUnits, &FormComboBox::Click, this, [this] { logic_.TemperatureUnitsClicked(); });
  connect(cmbDynViscosityUnits, &FormComboBox::Click, this, [this] { logic_.DynViscosityUnitsClicked(); });
  connect(cmbKinViscosityUnits, &FormComboBox::Click, this, [this] { logic_.KinViscosityUnitsClicked(); });
}

void frmDynamicBoardCfg::wireBoxes() {
  wireBox(txt4mALimit, Box::Limit4mA1);
  wireBox(txt20mALimit, Box::Limit20mA1);
  wireBox(txt4mAAOUT2, Box::Limit4mA2);
  wireBox(txt20mAAOUT2, Box::Limit20mA2);
  wireBox(txtLineDensity, Box::LineDensity);
  wireBox(txtRefDensity, Box::RefDensity);
  wireBox(txtRefTemperature, Box::RefTemperature);
  // For example, k = 2 maps to VFactor0 + 2, so the six V-factor enumerators must be consecutive.
  for (int k = 0; k < 6; ++k) wireBox(txtVFactor[k], static_cast<Box>(static_cast<int>(Box::VFactor0) + k));
}

void frmDynamicBoardCfg::buildOutputs() {
  lblOutputsHeading = Place(new QLabel(QStringLiteral("Outputs"), this), QStringLiteral("lblOutputsHeading"), 600, 4320,
                            8655, 360);
  QFont f = font();
  f.setPointSizeF(13.5);
  f.setUnderline(true);
  lblOutputsHeading->setFont(f);
  lblOutputsHeading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  SetTextColour(lblOutputsHeading, kHeadingBlue);

  // The gauge of each output on its grey panel: dial, the live value below
  // it, and the red out-of-range mark under the value.
  auto panel = [this](const QString& name, int left, int width) {
    // Every panel has top 4800 and height 1320, with a grey fill and a darker grey border.
    auto* shp = Place(new FilledShape(FilledShape::Kind::Rectangle, kPanelGrey, this), name, left, 4800, width, 1320);
    shp->SetBorderColor(QColor(0x80, 0x80, 0x80));
    return shp;
  };
  ShpBackPanel = panel(QStringLiteral("ShpBackPanel"), 600, 2040);
  shpBackPanelAOUT2 = panel(QStringLiteral("shpBackPanelAOUT2"), 5940, 1860);
  const int panelLeft[2] = {600, 5940};
  const int panelWidth[2] = {2040, 1860};
  for (int k = 0; k < 2; ++k) {
    // The gauge is centred on its panel: 600 + (2040 − 990)/2 = 1125 for the first and 5940 +
    // (1860 − 990)/2 = 6375 for the second.
    const int gaugeLeft = panelLeft[k] + (panelWidth[k] - kGaugeWidth) / 2;
    ggeAnalogue[k] = Place(new Gauge(this), Indexed("ggeAnalogue", k), gaugeLeft, 4920, kGaugeWidth, kGaugeHeight);
    // The value label is inset 60 twips on each side of its panel, at top 5490 below the gauge.
    lblValue[k] = Place(new QLabel(QStringLiteral("0"), this), Indexed("lblValue", k), panelLeft[k] + 60, 5490,
                        panelWidth[k] - 120, kRowHeight);
    lblValue[k]->setAlignment(Qt::AlignCenter);
    SetTextColour(lblValue[k], kValueRed);
    // The alarm mark is 600 wide and is centred under the 990-wide gauge by offsetting it (990 −
    // 600)/2 = 195. It starts hidden.
    ShpAlarm[k] = Place(new FilledShape(FilledShape::Kind::Rectangle, kAlarmRed, this), Indexed("ShpAlarm", k),
                        gaugeLeft + 195, 5850, 600, 105);
    ShpAlarm[k]->hide();
  }
  // Panels are lowered so the gauges, values and marks drawn on them stay visible.
  ShpBackPanel->lower();
  shpBackPanelAOUT2->lower();

  fraAOUT1 = Place(new QGroupBox(this), QStringLiteral("fraAOUT1"), 2760, 4680, 3135, 2040);
  btnDynamic = Place(new QRadioButton(QStringLiteral("Dynamic viscosity"), fraAOUT1), QStringLiteral("btnDynamic"), 180,
                     100, 2835, 255);
  btnKinematic = Place(new QRadioButton(QStringLiteral("Kinematic viscosity"), fraAOUT1),
                       QStringLiteral("btnKinematic"), 180, 355, 2835, 255);
  btnDensity = Place(new QRadioButton(QStringLiteral("Line density"), fraAOUT1), QStringLiteral("btnDensity"), 180, 610,
                     2835, 255);
  btnTemperature = Place(new QRadioButton(QStringLiteral("Temperature"), fraAOUT1), QStringLiteral("btnTemperature"),
                         180, 865, 2835, 255);
  Label8 = Place(new QLabel(QStringLiteral("4mA limit:"), fraAOUT1), QStringLiteral("Label8"), 180, 1200, 1140, 255);
  txt4mALimit = Place(new QLineEdit(fraAOUT1), QStringLiteral("txt4mALimit"), 1380, 1170, 1575, kRowHeight);
  Label9 = Place(new QLabel(QStringLiteral("20mA limit:"), fraAOUT1), QStringLiteral("Label9"), 180, 1500, 1140, 255);
  txt20mALimit = Place(new QLineEdit(fraAOUT1), QStringLiteral("txt20mALimit"), 1380, 1470, 1575, kRowHeight);
  lblAOUTUnits = Place(new QLabel(QStringLiteral("(Units: \?\?\?)"), fraAOUT1), QStringLiteral("lblAOUTUnits"), 180, 1770,
                       2775, 255);

  fraAOUT2 = Place(new QGroupBox(this), QStringLiteral("fraAOUT2"), 7920, 4680, 1335, 2040);
  lbl4mAAOUT2Legend =
      Place(new QLabel(QStringLiteral("4mA limit:"), fraAOUT2), QStringLiteral("lbl4mAAOUT2Legend"), 120, 150, 1140, 255);
  txt4mAAOUT2 = Place(new QLineEdit(fraAOUT2), QStringLiteral("txt4mAAOUT2"), 120, 420, 1095, kRowHeight);
  lbl20mAAOUT2Legend = Place(new QLabel(QStringLiteral("20mA limit:"), fraAOUT2), QStringLiteral("lbl20mAAOUT2Legend"),
                             120, 810, 1140, 255);
  txt20mAAOUT2 = Place(new QLineEdit(fraAOUT2), QStringLiteral("txt20mAAOUT2"), 120, 1080, 1095, kRowHeight);
  lblUnitsAOUT2 = Place(new QLabel(QStringLiteral("(Units: \?\?\?)"), fraAOUT2), QStringLiteral("lblUnitsAOUT2"), 60, 1500,
                        1215, 255);
  for (QLineEdit* txt : {txt4mALimit, txt20mALimit, txt4mAAOUT2, txt20mAAOUT2}) txt->setAlignment(Qt::AlignRight);
}

// Stores the box at its Box index for SetBoxText and boxOf, and keeps its filter for the accepted
// text on a revert. A key passes when logic_.BoxKey accepts it with the box's current text;
// otherwise the null QChar swallows it.
void frmDynamicBoardCfg::wireBox(QLineEdit* box, Box which) {
  const int i = static_cast<int>(which);
  boxes_[i] = box;
  filters_[i] = WireNumberBox(
      box, [this, box, which](QChar key) { return logic_.BoxKey(which, key, box->text()) ? key : QChar(); },
      [this, box] { return ValidateAndUpdate(box); });
}

// A linear search over the wired boxes. A box that was never wired maps to RefDensity.
Box frmDynamicBoardCfg::boxOf(const QLineEdit* box) const {
  for (int i = 0; i < DynamicCfg::kBoxes; ++i)
    if (boxes_[i] == box) return static_cast<Box>(i);
  return Box::RefDensity;
}

EntryOutcome frmDynamicBoardCfg::ValidateAndUpdate(QLineEdit* txtControl) {
  const Box which = boxOf(txtControl);
  // On a revert, the logic is told the filter's accepted text, so the box it shows matches what
  // was accepted.
  const EntryOutcome outcome = logic_.BoxCommit(which, txtControl->text());
  if (outcome == EntryOutcome::Reverted) logic_.BoxShown(which, filters_[static_cast<int>(which)]->AcceptedText());
  return outcome;
}

void frmDynamicBoardCfg::LoadCurrentValues() { logic_.LoadCurrentValues(); }

void frmDynamicBoardCfg::UpdateState() {
  // The layout comes from the connected unit each time this runs.
  const DynamicCfg::Layout layout = DynamicCfg::LayoutForUnit();
  for (QWidget* w : std::initializer_list<QWidget*>{lblRange1Heading, lblRange2Heading, lblVFactor[3], lblVFactor[4],
                                                    lblVFactor[5], txtVFactor[3], txtVFactor[4], txtVFactor[5]})
    w->setVisible(layout.twoVFactorRanges);
  for (int k = 0; k < 3; ++k) {
    // Range 2 stands in the right column beside range 1, or alone in the left one.
    MoveToLeft(lblVFactor[k], layout.twoVFactorRanges ? lblHiddenVFactor->x() : lblVFactor[k + 3]->x());
    MoveToLeft(txtVFactor[k], layout.twoVFactorRanges ? txtHiddenVFactor->x() : txtVFactor[k + 3]->x());
  }
  const QGroupBox* last = layout.secondOutput ? fraAOUT2 : fraAOUT1;
  lblOutputsHeading->setText(layout.secondOutput ? QStringLiteral("Outputs") : QStringLiteral("Output"));
  // The heading stretches to the right edge of the last visible frame. With one output, fraAOUT1
  // ends at 2760 + 3135 = 5895 twips, giving 5295 from 600; with two, it ends at 7920 + 1335 =
  // 9255, giving 8655.
  lblOutputsHeading->resize(last->x() + last->width() - lblOutputsHeading->x(), lblOutputsHeading->height());
  for (QWidget* w : std::initializer_list<QWidget*>{shpBackPanelAOUT2, ggeAnalogue[1], lblValue[1], fraAOUT2})
    w->setVisible(layout.secondOutput);
  // gaugeShown_ keeps whether the second gauge is in use.
  gaugeShown_[1] = layout.secondOutput;
  // The second alarm mark is hidden with its output, but it is never shown here.
  if (!layout.secondOutput) ShpAlarm[1]->hide();
}

void frmDynamicBoardCfg::StopDynamicBoardCfgLiveDisplay() {
  // The live flag is cleared before the view ends, and the abort request is reset afterwards. The
  // window is hidden rather than destroyed.
  gBoardCfgLiveActive = false;
  ToolLiveViewRun().End();  // a closed window's view offers no Abort
  gAbortRequested = false;
  hide();
}

void frmDynamicBoardCfg::btnOK_Click() { StopDynamicBoardCfgLiveDisplay(); }

// Closed from its title bar: as OK, so the live view does not run on for a
// window that is gone.
void frmDynamicBoardCfg::closeEvent(QCloseEvent* event) {
  StopDynamicBoardCfgLiveDisplay();
  // The close is accepted after the live display has stopped.
  event->accept();
}

FormComboBox* frmDynamicBoardCfg::list(List which) const {
  switch (which) {
    case List::TemperatureUnits:
      return cmbTemperatureUnits;
    case List::DensityUnits:
      return cmbDensityUnits;
    case List::DynViscosityUnits:
      return cmbDynViscosityUnits;
    case List::KinViscosityUnits:
      return cmbKinViscosityUnits;
    case List::Averaging:
      // Averaging and any value outside the enum fall through to the averaging combo.
      break;
  }
  return cmbAveraging;
}

void frmDynamicBoardCfg::Repaint() { repaint(); }

// The combo is filled from the register's options by the database.
void frmDynamicBoardCfg::FillOptionList(List which, int16_t reg) { gDatabase().FillOptionCombo(list(which), reg); }

void frmDynamicBoardCfg::AddListEntry(List which, const QString& text) { list(which)->AddItem(text); }

void frmDynamicBoardCfg::SelectListIndex(List which, int index) { list(which)->SetListIndex(index); }

int frmDynamicBoardCfg::ListIndex(List which) const { return list(which)->ListIndex(); }

QString frmDynamicBoardCfg::ListText(List which) const { return list(which)->Text(); }

void frmDynamicBoardCfg::SelectVariable(int id) { OutputVariable->Select(id); }

int frmDynamicBoardCfg::SelectedVariable() const { return OutputVariable->Selected(); }

void frmDynamicBoardCfg::SelectBubble(int id) { BubbleFilter->Select(id); }

void frmDynamicBoardCfg::SelectSource(int id) { LineDensitySource->Select(id); }

void frmDynamicBoardCfg::SetBoxText(Box which, const ShownNumber& number) {
  // Index by Box value; only boxes passed to wireBox have entries.
  ShowNumber(boxes_[static_cast<int>(which)], number);
}

void frmDynamicBoardCfg::SetUnitsCaptions(const QString& output1, const QString& output2) {
  lblAOUTUnits->setText(output1);
  lblUnitsAOUT2->setText(output2);
}

void frmDynamicBoardCfg::SetDensityUnitsText(const QString& text) {
  // Both density units labels, the line and the referred one, always show the same units text.
  lblDensityUnits->setText(text);
  lblDensityUnits2->setText(text);
}

void frmDynamicBoardCfg::SetTemperatureUnitsText(const QString& text) { lblTemperatureUnits->setText(text); }

void frmDynamicBoardCfg::ShowDensityControls(bool lineDensity, bool refDensity, bool refTemperature) {
  // Each row's label, box and units label are shown or hidden together, independently of the other
  // rows.
  for (QWidget* w : std::initializer_list<QWidget*>{lblLineDensity, txtLineDensity, lblDensityUnits})
    w->setVisible(lineDensity);
  for (QWidget* w : std::initializer_list<QWidget*>{lblRefDensity, txtRefDensity, lblDensityUnits2})
    w->setVisible(refDensity);
  for (QWidget* w : std::initializer_list<QWidget*>{lblRefTemperature, txtRefTemperature, lblTemperatureUnits})
    w->setVisible(refTemperature);
}

// The message and title are passed on to the shared error window.
void frmDynamicBoardCfg::ReportError(const QString& message, const QString& title) { ShowErrorWindow(message, title); }
