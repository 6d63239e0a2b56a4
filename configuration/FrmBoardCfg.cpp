/*
 * Builds and runs the board configuration window: three analogue outputs with gauges, range boxes
 * and variable and units choices, the calculations group, alarm coverage, line pressure and
 * averaging time. UpdateState fits which controls show to the connected unit and refills the
 * option lists; every edit goes through the option-pair and float-entry helpers, which write to
 * the unit at once. The free functions SetPulseOutputMode and EnableThirdOutputByHARTBoard keep
 * this window, the alarms window and a registered third-gauge follower in step. OK and the
 * title-bar close stop the live display and hide every open child window, while minimising only
 * hides this window. State is shared through globals: gBusy via BusyGuard, gAbortRequested,
 * gSuppressEvents and the gBoardCfg flags and sizes.
 */
#include "configuration/FrmBoardCfg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindowStateChangeEvent>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/BoardCfgEditing.h"
#include "configuration/BoardConfiguration.h"
#include "configuration/ConfigForm.h"
#include "configuration/FloatEntry.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/OptionPair.h"
#include "configuration/OutputUnits.h"
#include "device/CDatabase.h"
#include "device/ConnectionSequence.h"
#include "platform/Cursor.h"
#include "platform/Twips.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/ActivityFrames.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/Shapes.h"
#include "windows/FrmError.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

using namespace ConfigForm;

namespace {

// Holds the callback that EnableThirdOutputByHARTBoard passes the HART-board finding to. Being a
// function-local static, it is built on first use, whatever the order of static initialisation. It
// stays empty until SetThirdGaugeFollower fills it, and while it is empty the call is skipped.
std::function<void(bool)>& thirdGaugeFollower() {
  static std::function<void(bool)> follower;
  return follower;
}

// Design, in twips.
constexpr int kClientWidth = 8535;
// Also passed to BuildDeviceHeader as the height of the side bar.
constexpr int kClientHeight = 6015;
constexpr int kColumnLeft = 1320;   // output 1's 4 mA box
constexpr int kColumnStep = 2340;   // from one output's column to the next
constexpr int kBoxWidth = 1050;     // each range box, value and units label
constexpr int kBoxGap = 60;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 375;

// The grey rectangle behind the gauges.
const QColor kPanelGrey(0xC0, 0xC0, 0xC0);

// k is the output's index from 0. Worked: output 1 starts at 1320, output 2 at 3660 and output 3
// at 6000.
int ColumnLeft(int k) { return kColumnLeft + k * kColumnStep; }

}  // namespace

// The flags leave out a maximise button.
FrmBoardCfg::FrmBoardCfg(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  // Other code finds the window by this object name.
  setObjectName(QStringLiteral("FrmBoardCfg"));
  setWindowTitle(QStringLiteral("Board Configuration"));
  build();
  // The designed size, which the window keeps.
  const QSize outer = frameGeometry().size();
  // Read after build, so the size is the one of the designed look, frame included. It is stored in
  // twips for use elsewhere.
  gBoardCfgWidth = static_cast<int16_t>(Twips::FromPixels(outer.width()));
  gBoardCfgHeight = static_cast<int16_t>(Twips::FromPixels(outer.height()));
}

void FrmBoardCfg::build() {
  // Every Place position below is in twips inside this designed client area.
  SetDesignedLook(this, kClientWidth, kClientHeight);
  const QFont font = this->font();

  // 255 twips is the height of a one-line label; titles pass 285 instead.
  auto label = [this](const char* name, const QString& text, int l, int t, int w, int h = 255) {
    return Place(new QLabel(text, this), QLatin1String(name), l, t, w, h);
  };
  auto title = [&](const char* name, const QString& text, int l, int t, int w) {
    QLabel* lbl = label(name, text, l, t, w, 285);
    QFont f = font;
    f.setPointSizeF(9.75);
    f.setUnderline(true);
    lbl->setFont(f);
    SetTextColour(lbl, kTitleGreen);
    return lbl;
  };
  auto line = [this](const char* name, int x1, int y1, int x2, int y2) {
    auto* l = new LineShape(Twips::Point(x1, y1), Twips::Point(x2, y2), this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  auto button = [this](const char* name, const QString& text, QWidget* parent, int l, int t) {
    return Place(new QPushButton(text, parent), QLatin1String(name), l, t, kButtonWidth, kButtonHeight);
  };
  auto link = [this](const QString& name, int l, int t, int w) {
    auto* lbl = Place(new HyperlinkLabel(this), name, l, t, w, 255);
    return lbl;
  };
  auto combo = [this](const QString& name, int l, int t, int w) { return OptionCombo(this, name, l, t, w); };
  auto box = [this](const QString& name, int l, int t, int w) { return EntryBox(this, name, l, t, w); };

  // Side bar and header.
  static_cast<DeviceHeader&>(*this) = BuildDeviceHeader(this, kClientHeight);
  Label6 = label("Label6", QStringLiteral("Unit Type: "), 5880, 90, 960);
  LblUnitType = label("LblUnitType", QString(), 6840, 90, 1560);
  Label6->hide();
  LblUnitType->hide();
  Line1 = line("Line1", 480, 405, 8400, 405);

  // Analogue outputs.
  Label1 = title("Label1", QStringLiteral("Analogue Outputs"), 480, 480, 2400);
  // Starts as wide as one output's pair of boxes, 2 × 1050 + 60 = 2160. UpdateState widens it to
  // reach the last output shown.
  ShpBackPanel = Place(new FilledShape(FilledShape::Kind::Rectangle, kPanelGrey, this), QStringLiteral("ShpBackPanel"),
                       kColumnLeft, 780, 2 * kBoxWidth + kBoxGap, 1230);
  Label2 = label("Label2", QStringLiteral("Variable:"), 480, 2130, 840);
  Label7 = label("Label7", QStringLiteral("Value:"), 480, 2490, 840);
  for (int k = 0; k < 3; ++k) {
    const int left = ColumnLeft(k);
    // Centres the 990-wide gauge over the 2160-wide pair of boxes: (2160 − 990) / 2 = 585, so
    // output 1's gauge starts at 1905.
    const int gaugeLeft = left + (2 * kBoxWidth + kBoxGap - 990) / 2;
    // The label lambda takes a char name, so the indexed QString name is set on the next line.
    LblAnalogueNumber[k] = label("", QString::number(k + 1), gaugeLeft - 300, 840, 240);
    LblAnalogueNumber[k]->setObjectName(Indexed("LblAnalogueNumber", k));
    GgeAnalogue[k] = Place(new Gauge(this), Indexed("GgeAnalogue", k), gaugeLeft, 840, 990, 510);
    // Sits at the gauge's lower right: the gauge ends at 840 + 510 = 1350, the same as 1215 + 135.
    ShpAlarm[k] = Place(new FilledShape(FilledShape::Kind::Rectangle, kLiveRed, this), Indexed("ShpAlarm", k),
                        gaugeLeft + 1050, 1215, 135, 135);
    ShpAlarm[k]->hide();
    Txt4Val[k] = box(Indexed("Txt4Val", k), left, 1500, kBoxWidth);
    Txt20Val[k] = box(Indexed("Txt20Val", k), left + kBoxWidth + kBoxGap, 1500, kBoxWidth);
    // The link label and its combo share one rectangle, as the units pair does below; wireEditing
    // joins the two.
    LblOutVar[k] = link(Indexed("LblOutVar", k), left, 2130, 2 * kBoxWidth + kBoxGap);
    CmbOutVar[k] = combo(Indexed("CmbOutVar", k), left, 2130, 2 * kBoxWidth + kBoxGap);
    LblValue[k] = label("", QString(), left, 2490, kBoxWidth);
    LblValue[k]->setObjectName(Indexed("LblValue", k));
    SetTextColour(LblValue[k], kLiveRed);
    LblOutUnits[k] = link(Indexed("LblOutUnits", k), left + kBoxWidth + kBoxGap, 2490, kBoxWidth);
    CmbOutUnits[k] = combo(Indexed("CmbOutUnits", k), left + kBoxWidth + kBoxGap, 2490, kBoxWidth);
  }
  Line2 = line("Line2", 480, 2850, 8400, 2850);

  // Calculations.
  Label27 = title("Label27", QStringLiteral("Calculations"), 480, 2940, 2400);
  // UpdateState does not touch Line3. LinCalculations, at the same place, is shown and hidden with
  // the legacy groups.
  Line3 = line("Line3", 5760, 2940, 5760, 4380);
  Frame1 = Place(new QGroupBox(QStringLiteral("Density Referral"), this), QStringLiteral("Frame1"), 480, 3270, 2535, 1050);
  BtnMatrix = Place(new QRadioButton(QStringLiteral("Matrix"), Frame1), QStringLiteral("BtnMatrix"), 180, 330, 1095, 255);
  BtnAPI = Place(new QRadioButton(QStringLiteral("API"), Frame1), QStringLiteral("BtnAPI"), 180, 660, 1095, 255);
  BtnRefCfg = button("BtnRefCfg", QStringLiteral("Configure..."), Frame1, 1080, 450);
  fraSpecialFN =
      Place(new QGroupBox(QStringLiteral("Special Function"), this), QStringLiteral("fraSpecialFN"), 3105, 3270, 2535, 1050);
  LblFNtype = Place(new QLabel(fraSpecialFN), QStringLiteral("LblFNtype"), 120, 300, 2295, 255);
  LblFNtype->setAlignment(Qt::AlignCenter);
  SetTextColour(LblFNtype, kLiveRed);
  BtnCfgSpecFN = button("BtnCfgSpecFN", QStringLiteral("Configure..."), fraSpecialFN, 600, 600);

  // Pulse output, in the place of the viscosity referral.
  LblPulseOutput = title("LblPulseOutput", QStringLiteral("Pulse Output"), 5880, 2940, 2400);
  // The pulse output radios take the place of the viscosity referral frame. UpdateState sets each
  // set's visibility from its own flag.
  BtnFrequency = Place(new QRadioButton(QStringLiteral("Frequency"), this), QStringLiteral("BtnFrequency"), 6000, 3390,
                       1800, 255);
  BtnAlarms = Place(new QRadioButton(QStringLiteral("Alarms"), this), QStringLiteral("BtnAlarms"), 6000, 3750, 1800, 255);
  LinCalculations = line("LinCalculations", 5760, 2940, 5760, 4380);
  FraViscosityReferral = Place(new QGroupBox(QStringLiteral("Viscosity Referral"), this),
                               QStringLiteral("FraViscosityReferral"), 5880, 3270, 2535, 1050);
  // Parented to the window, not to the frame, so UpdateState shows and hides it on its own next to
  // the frame.
  BtnCfgRefVisc = button("BtnCfgRefVisc", QStringLiteral("Configure..."), this, 6480, 3870);
  Line4 = line("Line4", 2640, 4500, 8400, 4500);

  // Alarm coverage, line pressure, averaging.
  LblAlarmCoverage = title("LblAlarmCoverage", QStringLiteral("Alarm Coverage"), 480, 4620, 2100);
  BtnCfgAlarms = button("BtnCfgAlarms", QStringLiteral("Configure..."), this, 480, 5040);
  LinAlarmCoverage = line("LinAlarmCoverage", 2640, 4620, 2640, 5880);
  linAlarms2 = line("linAlarms2", 480, 4500, 2640, 4500);
  Label5 = title("Label5", QStringLiteral("Line Pressure"), 2760, 4620, 2400);
  Label8 = label("Label8", QStringLiteral("Value:"), 2760, 5070, 660);
  TxtPressure = box(QStringLiteral("TxtPressure"), 3420, 5040, 1035);
  LblPressUnits = link(QStringLiteral("LblPressUnits"), 4515, 5070, 1125);
  CmbPressUnits = combo(QStringLiteral("CmbPressUnits"), 4515, 5070, 1125);
  Line5 = line("Line5", 5760, 4620, 5760, 5880);
  Label13 = title("Label13", QStringLiteral("Averaging Time"), 5880, 4620, 2400);
  Label15 = label("Label15", QStringLiteral("Value:"), 5880, 5070, 660);
  LblAvg = link(QStringLiteral("LblAvg"), 6540, 5070, 1875);
  CmbAvg = combo(QStringLiteral("CmbAvg"), 6540, 5070, 1875);

  // The activity animation, resting on frame 0.
  PicMoonPhase = Place(new QLabel(this), QStringLiteral("PicMoonPhase"), 6420, 5460, 480, 480);
  PicMoonPhase->setScaledContents(true);
  PicMoonPhase->setPixmap(ActivityFrames::Frame(0));
  BtnOK = button("BtnOK", QStringLiteral("OK"), this, 7080, 5520);

  // The back panel stays behind the gauges; each combo lies over its label.
  ShpBackPanel->lower();
  barUnitType->lower();

  // The ids 1 for Frequency and 0 for Alarms choose the handler in the lambda.
  PulseOutput = new OptionGroup(this);
  PulseOutput->Add(BtnFrequency, 1);
  PulseOutput->Add(BtnAlarms, 0);
  connect(PulseOutput, &OptionGroup::clicked, this, [this](int id) { id ? BtnFrequency_Click() : BtnAlarms_Click(); });
  // API has id 1 and Matrix id 0, read the same way.
  DensityReferral = new OptionGroup(this);
  DensityReferral->Add(BtnAPI, 1);
  DensityReferral->Add(BtnMatrix, 0);
  connect(DensityReferral, &OptionGroup::clicked, this, [this](int id) { id ? BtnAPI_Click() : BtnMatrix_Click(); });
  connect(BtnRefCfg, &QPushButton::clicked, this, &FrmBoardCfg::BtnRefCfg_Click);
  connect(BtnCfgAlarms, &QPushButton::clicked, this, &FrmBoardCfg::BtnCfgAlarms_Click);
  connect(BtnCfgRefVisc, &QPushButton::clicked, this, &FrmBoardCfg::BtnCfgRefVisc_Click);
  connect(BtnCfgSpecFN, &QPushButton::clicked, this, &FrmBoardCfg::BtnCfgSpecFN_Click);
  connect(BtnOK, &QPushButton::clicked, this, &FrmBoardCfg::BtnOK_Click);

  // Runs only after every control it connects has been built.
  wireEditing();

  // OK first, then the range boxes output by output.
  QWidget* order[] = {BtnOK, Txt4Val[0], Txt20Val[0], Txt4Val[1], Txt20Val[1], Txt4Val[2], Txt20Val[2]};
  // Starts at 1 to link each neighbouring pair: seven widgets give six links.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// For each label/combo pair it connects: a label click opens the pair, a combo Click commits the
// choice, losing focus closes the pair and Escape sends the focus to OK. It also wires each range
// box and the pressure box to its write.
void FrmBoardCfg::wireEditing() {
  auto pair = [this](HyperlinkLabel* label, FormComboBox* combo, auto open, auto click, auto lost) {
    connect(label, &HyperlinkLabel::clicked, this, open);
    connect(combo, &FormComboBox::Click, this, click);
    // Parented to the combo, so the watcher lives exactly as long as the combo does.
    auto* watch = new OptionComboWatch(combo);
    connect(watch, &OptionComboWatch::FocusLost, this, lost);
    connect(watch, &OptionComboWatch::Escape, this, &FrmBoardCfg::Form_Click);
  };
  pair(LblAvg, CmbAvg, [this] { LblAvg_Click(); }, [this] { CmbAvg_Click(); }, [this] { CmbAvg_LostFocus(); });
  pair(LblPressUnits, CmbPressUnits, [this] { LblPressUnits_Click(); }, [this] { CmbPressUnits_Click(); },
       [this] { CmbPressUnits_LostFocus(); });
  for (int k = 0; k < 3; ++k) {
    pair(LblOutVar[k], CmbOutVar[k], [this, k] { LblOutVar_Click(k); }, [this, k] { CmbOutVar_Click(k); },
         [this, k] { CmbOutVar_LostFocus(k); });
    pair(LblOutUnits[k], CmbOutUnits[k], [this, k] { LblOutUnits_Click(k); }, [this, k] { CmbOutUnits_Click(k); },
         [this, k] { CmbOutUnits_LostFocus(k); });
    // The index is captured by value. The flag is false for the 4 mA box and true for the 20 mA
    // box.
    const auto index = static_cast<int16_t>(k);
    WireFloatEntryBox(Txt4Val[k], kRangeEntryFormat, [index](double v) { WriteOutputRange(index, false, v); });
    WireFloatEntryBox(Txt20Val[k], kRangeEntryFormat, [index](double v) { WriteOutputRange(index, true, v); });
  }
  WireFloatEntryBox(TxtPressure, kRangeEntryFormat, WriteLinePressure);
}

void FrmBoardCfg::UpdateState() {
  // A caller that holds gBusy (the board configuration command) keeps it:
  // the command yields to window events after this, and the background
  // timer must stay idle until the command ends.
  BusyGuard busy;
  // Set only around the check so that no message box comes up; it is cleared straight after.
  gAbortRequested = true;  // no message box from the slave-address check
  const int16_t slave = GetSelectedSlaveAddress();
  // A slave address of 0 or less means no unit is selected, so the HART-board step is skipped.
  if (slave > 0) EnableThirdOutputByHARTBoard(slave);
  gAbortRequested = false;

  const BoardCfgFit fit = FitBoardCfgToUnit(IsHARTBoardFitted(slave, false));
  // Starts at 1: output 1 is never hidden here.
  for (int k = 1; k < 3; ++k) {
    const bool shown = fit.outputShown[k];
    for (QWidget* w : std::initializer_list<QWidget*>{LblAnalogueNumber[k], GgeAnalogue[k], Txt4Val[k], Txt20Val[k],
                                                      LblOutVar[k], LblValue[k], LblOutUnits[k]})
      w->setVisible(shown);
    // FollowHARTBoard writes element 2 of this record as well.
    gaugeShown_[static_cast<size_t>(k)] = shown;
  }
  // An out-of-range mark is the live view's finding about a value it read:
  // none stands while the window is fitted to a unit and its read runs.
  for (FilledShape* mark : ShpAlarm) mark->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{LblPulseOutput, BtnFrequency, BtnAlarms, BtnCfgAlarms,
                                                    LinAlarmCoverage, LblAlarmCoverage, LinCalculations, linAlarms2})
    w->setVisible(fit.legacyGroups);
  FraViscosityReferral->setVisible(fit.viscosityReferral);
  BtnCfgRefVisc->setVisible(fit.viscosityReferral);
  for (QWidget* w : std::initializer_list<QWidget*>{BtnMatrix, fraSpecialFN, LblFNtype, BtnCfgSpecFN})
    w->setVisible(fit.matrixAndSpecialFunction);

  // Widens the panel from the left edge of output 1's 4 mA box to the right edge of the last shown
  // 20 mA box. With output 3 last, 6000 + 2160 − 1320 = 6840 twips.
  const QLineEdit* last = Txt20Val[fit.lastShownOutput];
  ShpBackPanel->resize(last->x() + last->width() - Txt4Val[0]->x(), ShpBackPanel->height());

  CDatabase& db = gDatabase();
  db.FillOptionCombo(CmbOutVar[0], 10);
  // Hidden outputs get no refill of their variable list.
  if (fit.outputShown[1]) db.FillOptionCombo(CmbOutVar[1], 11);
  if (fit.outputShown[2]) db.FillOptionCombo(CmbOutVar[2], 12);
  // Window<> creates the alarms window if it does not exist; FrmSpecFN's lists are refilled in
  // every case.
  if (fit.fillAlarmState) Window<FrmAlarms>().FillStateList();
  Window<FrmSpecFN>().FillNameAndUnitsLists();
  db.FillOptionCombo(CmbPressUnits, 26);
  db.FillOptionCombo(CmbAvg, 9);
}

void FrmBoardCfg::ShowSpecialFunctionType(const QString& type) { LblFNtype->setText(type); }

// Called by OK and by the title-bar close. ExistingWindow creates nothing, so only child windows
// already open are hidden. This window hides last.
void FrmBoardCfg::StopBoardCfgLiveDisplay() {
  gBoardCfgLiveActive = false;
  ToolLiveViewRun().End();  // a closed window's view offers no Abort
  gAbortRequested = false;
  if (FrmAlarms* w = ExistingWindow<FrmAlarms>()) w->hide();
  if (FrmAPIref* w = ExistingWindow<FrmAPIref>()) w->hide();
  if (FrmMatRef* w = ExistingWindow<FrmMatRef>()) w->hide();
  if (FrmSpecFN* w = ExistingWindow<FrmSpecFN>()) w->hide();
  if (FrmViscRef* w = ExistingWindow<FrmViscRef>()) w->hide();
  hide();
}

void SetPulseOutputMode(bool bFrequency) {
  // Configure for alarm coverage can be pressed only in alarm mode.
  if (FrmBoardCfg* cfg = ExistingWindow<FrmBoardCfg>()) cfg->BtnCfgAlarms->setEnabled(!bFrequency);
  Window<FrmAlarms>().FollowPulseOutput(bFrequency);
  // Lets the changes be painted before the caller goes on to write the mode.
  QCoreApplication::processEvents();
}

void EnableThirdOutputByHARTBoard(int16_t iSlave) {
  // The board is checked once, and the result goes to this window if it exists, to the alarms
  // window (created if needed) and to the follower if one is set.
  const bool h = IsHARTBoardFitted(iSlave, false);
  if (FrmBoardCfg* cfg = ExistingWindow<FrmBoardCfg>()) cfg->FollowHARTBoard(h);
  Window<FrmAlarms>().EnableThirdOutputCoverage(h);
  if (thirdGaugeFollower()) thirdGaugeFollower()(h);
}

// Only the gauge is hidden; output 3's boxes and links are just disabled, so the layout keeps its
// place.
void FrmBoardCfg::FollowHARTBoard(bool fitted) {
  GgeAnalogue[2]->setVisible(fitted);
  gaugeShown_[2] = fitted;
  Txt4Val[2]->setEnabled(fitted);
  Txt20Val[2]->setEnabled(fitted);
  LblOutVar[2]->setEnabled(fitted);
  LblOutUnits[2]->setEnabled(fitted);
  LblAnalogueNumber[2]->setEnabled(fitted);
  // When a board is fitted, the mark is left as it is, because only the live view sets it.
  if (!fitted) ShpAlarm[2]->hide();  // shown only by the live view
}

void SetThirdGaugeFollower(std::function<void(bool visible)> follower) { thirdGaugeFollower() = std::move(follower); }

void FrmBoardCfg::BtnFrequency_Click() {
  // While the kSuppressCodeChange bit is set in gSuppressEvents, the click neither changes the
  // window nor writes.
  if (gSuppressEvents & kSuppressCodeChange) return;
  SetPulseOutputMode(true);
  // The window and the alarms window follow the new mode first; then it is written to the unit.
  WritePulseOutputMode(true);
}

void FrmBoardCfg::BtnAlarms_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  SetPulseOutputMode(false);
  WritePulseOutputMode(false);
}

void FrmBoardCfg::BtnAPI_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  switchDensityReferral(true);
}

void FrmBoardCfg::BtnMatrix_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  switchDensityReferral(false);
}

// Notices from the switch go to the error window. After the reset, the special-function choices
// are selected again to follow the new referral mode.
void FrmBoardCfg::switchDensityReferral(bool api) {
  ReferralSwitchSeams seams;
  seams.showNotice = [](const QString& message, const QString& title) { ShowErrorWindow(message, title); };
  // The board's special-function choices follow the referral mode.
  seams.afterReset = [] { SelectSpecialFunctionType(); };
  SwitchDensityReferral(api, seams);
}

void FrmBoardCfg::BtnRefCfg_Click() {
  // Each radio is checked on its own. Only the matrix path reads from the unit, after show,
  // repaint and processEvents have put the window on screen.
  if (BtnMatrix->isChecked()) {
    FrmMatRef& matRef = Window<FrmMatRef>();
    matRef.show();
    matRef.repaint();
    QCoreApplication::processEvents();
    // Keeps the background timer idle until the material reference read ends.
    BusyGuard busy;
    Window<FrmMatRef>().ReadMaterialReference();
  }
  if (BtnAPI->isChecked()) {
    FrmAPIref& apiRef = Window<FrmAPIref>();
    apiRef.show();
    apiRef.repaint();
    QCoreApplication::processEvents();
  }
}

void FrmBoardCfg::BtnCfgAlarms_Click() {
  FrmAlarms& alarms = Window<FrmAlarms>();
  // Fits the alarms window to the unit before it is shown.
  alarms.UpdateState();
  alarms.show();
  alarms.repaint();
}

void FrmBoardCfg::BtnCfgSpecFN_Click() {
  FrmSpecFN& specFN = Window<FrmSpecFN>();
  specFN.show();
  specFN.repaint();
}

void FrmBoardCfg::BtnCfgRefVisc_Click() {
  FrmViscRef& viscRef = Window<FrmViscRef>();
  viscRef.show();
  viscRef.repaint();
  // As for the matrix path, the read starts only after the window has been shown.
  BusyGuard busy;
  Window<FrmViscRef>().ReadViscosityReference();
}

void FrmBoardCfg::BtnOK_Click() { StopBoardCfgLiveDisplay(); }

void FrmBoardCfg::Form_Click() { BtnOK->setFocus(); }

// The busy guard covers the whole commit. The hourglass, when asked for, shows only while
// CommitOptionPair runs.
void FrmBoardCfg::commitOption(QLabel* label, FormComboBox* combo, bool hourglass,
                               const std::function<void(const QString&)>& choose) {
  BusyGuard busy;  // no live pass meanwhile
  if (hourglass) Cursor::SetHourglass();
  CommitOptionPair(label, combo, choose);
  if (hourglass) Cursor::SetDefault();
}

void FrmBoardCfg::LblAvg_Click() { OpenOptionPair(LblAvg, CmbAvg); }
void FrmBoardCfg::CmbAvg_Click() {
  // Averaging time and pressure units show the hourglass; the output variable and units choices do
  // not.
  commitOption(LblAvg, CmbAvg, true, [](const QString& text) { ChooseAveragingTime(text); });
}
void FrmBoardCfg::CmbAvg_LostFocus() { CloseOptionPair(LblAvg, CmbAvg); }

void FrmBoardCfg::LblPressUnits_Click() { OpenOptionPair(LblPressUnits, CmbPressUnits); }
void FrmBoardCfg::CmbPressUnits_Click() {
  commitOption(LblPressUnits, CmbPressUnits, true, [this](const QString& text) {
    // When ChoosePressureUnits returns a value, the pressure box shows it. An empty result leaves
    // the box as it was.
    if (const std::optional<QString> pressure = ChoosePressureUnits(text)) TxtPressure->setText(*pressure);
  });
}
void FrmBoardCfg::CmbPressUnits_LostFocus() { CloseOptionPair(LblPressUnits, CmbPressUnits); }

void FrmBoardCfg::LblOutVar_Click(int Index) { OpenOptionPair(LblOutVar[Index], CmbOutVar[Index]); }
void FrmBoardCfg::CmbOutVar_Click(int Index) {
  commitOption(LblOutVar[Index], CmbOutVar[Index], false,
               [Index](const QString& text) { ChooseOutputVariable(static_cast<int16_t>(Index), text); });
}
void FrmBoardCfg::CmbOutVar_LostFocus(int Index) { CloseOptionPair(LblOutVar[Index], CmbOutVar[Index]); }

void FrmBoardCfg::LblOutUnits_Click(int Index) { OpenOptionPair(LblOutUnits[Index], CmbOutUnits[Index]); }
void FrmBoardCfg::CmbOutUnits_Click(int Index) {
  commitOption(LblOutUnits[Index], CmbOutUnits[Index], false, [this, Index](const QString& text) {
    // The check looks at the register recorded for this output's units.
    if (gOutputUnitsRegister[Index] == kKinematicViscosityUnits) {
      // "cSt" cannot be chosen: the units of every output are only refreshed.
      CmbOutUnits_LostFocus(Index);
      QCoreApplication::processEvents();
      RefreshAllOutputUnits();
      return;
    }
    ChooseOutputUnits(static_cast<int16_t>(Index), text);
  });
}
void FrmBoardCfg::CmbOutUnits_LostFocus(int Index) { CloseOptionPair(LblOutUnits[Index], CmbOutUnits[Index]); }

void FrmBoardCfg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only a change into the minimised state goes further; every other change event is left to
  // QWidget.
  if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
  // Minimising puts the window away; the live view goes on and the next
  // board configuration command shows it again without a new read.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  // Tells the next board configuration command to show the window again rather than read anew.
  gBoardCfgMinimised = true;
  hide();
}

// Closed from its title bar: as OK, so a forgotten live view does not keep
// running for a window that is gone (it would hold back the diagnostics view).
void FrmBoardCfg::closeEvent(QCloseEvent* event) {
  StopBoardCfgLiveDisplay();
  event->accept();
}

// Gets only the clicks that no child control took, so a click on the background moves the focus to
// OK.
void FrmBoardCfg::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  Form_Click();
}

// PressButton presses each Configure button as a click would, running its handler.
void FrmBoardCfg::PressRefCfg() { PressButton(BtnRefCfg); }
void FrmBoardCfg::PressCfgAlarms() { PressButton(BtnCfgAlarms); }
void FrmBoardCfg::PressCfgSpecFN() { PressButton(BtnCfgSpecFN); }
void FrmBoardCfg::PressCfgRefVisc() { PressButton(BtnCfgRefVisc); }
