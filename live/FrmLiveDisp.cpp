/*
 * Builds the "Live Display" window: a side bar, analogue gauges each with a caption and an alarm
 * mark, device rows each with a heading, slave address, serial number and quantity slots, two
 * slave-address entry boxes, a pop-up quantity list, the graphing choice, a status line and the
 * Start, Stop, Log Setup and OK buttons. Decisions live in logic_. Every user action is passed to
 * a logic_ method through Handle, which then calls ShowForm to copy logic_.form onto the widgets,
 * and the logic reaches other windows only through the hooks that InstallHooks sets. ShowForm
 * skips text, font, list and needle writes that would change nothing.
 */
#include "live/FrmLiveDisp.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include "base/Globals.h"
#include "configuration/AnalogueOutputSetup.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/ConnectedUnit.h"
#include "live/FrmGraph.h"
#include "live/FrmLiveSetup.h"
#include "live/NotepadConversion.h"
#include "platform/ClickableLabel.h"
#include "platform/Twips.h"
#include "platform/forms/ActivityFrames.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/TextColour.h"
#include "windows/OperationStop.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

// Design positions, in twips.
constexpr int kClientWidth = 8790;
constexpr int kClientHeight = 6255;
constexpr int kSideBarWidth = 375;
// A slot's position follows from its row r and column c: left = 2955 + c×1440 and top = 1515 +
// r×1200. For example, row 1, column 2 is at left 5835 and top 2715, with its value at 3120 and
// its units at 3360.
constexpr int kFirstColumn = 2955;
constexpr int kColumnPitch = 1440;
constexpr int kFirstRowTop = 1515;
constexpr int kRowPitch = 1200;
constexpr int kValueOffset = 405;
constexpr int kUnitsOffset = 645;
constexpr int kSlotWidth = 1425;
constexpr int kHeadingLeft = 480;
constexpr int kRowLabelLeft = 1950;
constexpr int kFrameLeft = 420;
constexpr int kFrameRight = 8700;
constexpr int kHeadingRight = 2880;
constexpr int kGaugeTop = 600;
constexpr int kGaugeHeight = 510;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kPanelGrey(192, 192, 192);

// Skips setText when the label already shows the text, so that ShowForm can run after every action
// without rewriting unchanged labels.
void SetTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// The order matters: the widgets must exist before the hooks and ShowForm touch them, and the form
// is loaded before it is first shown. The connected unit is followed last, so its address and
// serial number are written over the form that was just loaded.
FrmLiveDisp::FrmLiveDisp(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmLiveDisp"));
  setWindowTitle(QStringLiteral("Live Display"));
  setFont(DesignedFont(8.25, true));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setFixedSize(Twips::Size(kClientWidth, kClientHeight));

  BuildControls();
  InstallHooks();
  logic_.Load();
  ShowForm();
  FollowConnectedUnit();
}

void FrmLiveDisp::FollowConnectedUnit() {
  // Only the first row shows the connected unit: its address and serial
  // number as shown so far, and again each time they are shown.
  const auto showSlave = [this] {
    logic_.form.slave[0] = gConnectedUnit().SlaveAddressText();
    LblSlave[0]->setText(logic_.form.slave[0]);
  };
  const auto showSerial = [this] {
    logic_.form.serial[0] = gConnectedUnit().SerialNumberText();
    LblSerial[0]->setText(logic_.form.serial[0]);
  };
  // Values the unit has already shown are taken at once; later ones arrive through the signals.
  // Both the form and the label are written directly, without Handle.
  if (gConnectedUnit().ShownSlaveAddress()) showSlave();
  if (gConnectedUnit().ShownSerialNumber()) showSerial();
  connect(&gConnectedUnit(), &ConnectedUnit::SlaveAddressShown, this, showSlave);
  connect(&gConnectedUnit(), &ConnectedUnit::SerialNumberShown, this, showSerial);
}

void FrmLiveDisp::BuildControls() {
  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setObjectName(QStringLiteral("barUnitType"));
  // The side bar spans the full client height, given in pixels.
  barUnitType->setGeometry(0, 0, Twips::ToPixels(kSideBarWidth), Twips::ToPixels(kClientHeight));

  // Gauges: the grey panel, one caption, dial and alarm mark per output.
  using namespace LiveGaugeLayout;
  Label2 = Place(new QLabel(QStringLiteral("Analogue outputs: "), this), QStringLiteral("Label2"),
                 {kPanelLeft, 60, 3000, 240});
  // The panel's geometry is set in ShowForm, which takes its width from the form and lowers it
  // behind the gauges.
  ShpBackPanel = Named(new FilledShape(FilledShape::Kind::Rectangle, kPanelGrey, this), QStringLiteral("ShpBackPanel"));
  for (int i = 0; i < kGauges; ++i) {
    LblAnalogue[i] = Place(new QLabel(QString(), this), QStringLiteral("LblAnalogue_%1").arg(i),
                           {GaugeLeft(i) - 105, 345, kGaugeWidth + 210, 240});
    LblAnalogue[i]->setAlignment(Qt::AlignCenter);
    SetTextColour(LblAnalogue[i], kRed);
    GgeAnalogue[i] = Named(new Gauge(this), QStringLiteral("GgeAnalogue_%1").arg(i));
    GgeAnalogue[i]->setGeometry(Twips::Rect(GaugeLeft(i), kGaugeTop, kGaugeWidth, kGaugeHeight));
    ShpAlarm[i] = Named(new FilledShape(FilledShape::Kind::Rectangle, kRed, this), QStringLiteral("ShpAlarm_%1").arg(i));
    ShpAlarm[i]->setGeometry(Twips::Rect(GaugeLeft(i), kGaugeTop + kGaugeHeight + 60, kGaugeWidth, 105));
    ShpAlarm[i]->hide();
  }
  Label7 = Place(new QLabel(QStringLiteral("Select transducer for analogue display:"), this), QStringLiteral("Label7"),
                 {4620, 360, 2280, 480});
  Label7->setWordWrap(true);
  LblSelectAnalogue =
      Place(new QLabel(QStringLiteral("1"), this), QStringLiteral("LblSelectAnalogue"), {7050, 390, 360, 420});
  LblSelectAnalogue->setFont(DesignedFont(13.5, true));
  LblSelectAnalogue->setAlignment(Qt::AlignCenter);
  SetTextColour(LblSelectAnalogue, kRed);
  SpnAnaUp =
      Place(new QPushButton(QString::fromUtf8("\u25B2"), this), QStringLiteral("SpnAnaUp"), {7440, 345, 300, 240});
  SpnAnaDown =
      Place(new QPushButton(QString::fromUtf8("\u25BC"), this), QStringLiteral("SpnAnaDown"), {7440, 600, 300, 240});
  for (QPushButton* spin : {SpnAnaUp, SpnAnaDown}) spin->setFont(DesignedFont(6, true));
  PicMoonPhase = Place(new QLabel(QString(), this), QStringLiteral("PicMoonPhase"), {8130, 360, 480, 480});
  PicMoonPhase->setAlignment(Qt::AlignCenter);

  // Device rows: heading, slave address and serial number, four slots each.
  const QString headings[] = {QStringLiteral("Unit 1:"), QStringLiteral("Unit 2:"), QStringLiteral("Unit 3:")};
  // Pointers to the heading members let the loop assign each row its own heading; with three
  // headings, kLiveRows may not exceed three.
  QLabel** headingLabels[] = {&Label4, &Label5, &Label6};
  for (int r = 0; r < kLiveRows; ++r) {
    const int top = kFirstRowTop + r * kRowPitch;
    *headingLabels[r] =
        Place(new QLabel(headings[r], this), QStringLiteral("Label%1").arg(4 + r), {kHeadingLeft, top - 15, 1800, 255});
    Label1[r] = Place(new QLabel(QStringLiteral("Slave address: "), this), QStringLiteral("Label1_%1").arg(r),
                      {kHeadingLeft, top + 360, 1380, 240});
    LblSlave[r] =
        Place(new QLabel(QString(), this), QStringLiteral("LblSlave_%1").arg(r), {kRowLabelLeft, top + 330, 870, 285});
    LblSlave[r]->setFont(DesignedFont(9.75, true));
    SetTextColour(LblSlave[r], kRed);
    Label3[r] = Place(new QLabel(QStringLiteral("Serial Number: "), this), QStringLiteral("Label3_%1").arg(r),
                      {kHeadingLeft, top + 690, 1380, 240});
    LblSerial[r] =
        Place(new QLabel(QString(), this), QStringLiteral("LblSerial_%1").arg(r), {kRowLabelLeft, top + 690, 870, 240});
    for (int c = 0; c < kSlotsPerRow; ++c) {
      // Slots are numbered row by row. With four slots per row, row 2, column 1 is slot 9.
      const int s = r * kSlotsPerRow + c;
      const int left = kFirstColumn + c * kColumnPitch;
      LblQuantity[s] = Named(new ClickableLabel(this), QStringLiteral("LblQuantity_%1").arg(s));
      LblQuantity[s]->setGeometry(Twips::Rect(left, top, kSlotWidth, 255));
      LblQuantity[s]->setFont(DesignedFont(7.5, true));
      LblQuantity[s]->setAlignment(Qt::AlignCenter);
      SetTextColour(LblQuantity[s], kBlue);
      LblQuantity[s]->setCursor(Qt::PointingHandCursor);
      LblValue[s] = Place(new QLabel(QString(), this), QStringLiteral("LblValue_%1").arg(s),
                          {left, top + kValueOffset, kSlotWidth, 240});
      LblValue[s]->setAlignment(Qt::AlignCenter);
      SetTextColour(LblValue[s], kRed);
      LblUnits[s] = Place(new QLabel(QString(), this), QStringLiteral("LblUnits_%1").arg(s),
                          {left, top + kUnitsOffset, kSlotWidth, 240});
      LblUnits[s]->setAlignment(Qt::AlignCenter);
      SetTextColour(LblUnits[s], kRed);
      connect(LblQuantity[s], &ClickableLabel::clicked, this, [this, s] { Handle([&] { logic_.QuantityClicked(s); }); });
    }
  }
  // The two entry boxes sit in rows 1 and 2 (b+1); row 0 shows the connected unit instead.
  // textEdited fires only on the user's edits, not on ShowForm's setText, so writing the form back
  // does not loop into SlaveBoxChanged.
  for (int b = 0; b < 2; ++b) {
    const int top = kFirstRowTop + (b + 1) * kRowPitch;
    TxtSlave[b] = Named(new QLineEdit(this), QStringLiteral("TxtSlave_%1").arg(b));
    TxtSlave[b]->setGeometry(Twips::Rect(kRowLabelLeft, top + 315, 600, 300));
    TxtSlave[b]->setMaxLength(3);
    SetTextColour(TxtSlave[b], kBlue);
    auto* filter = new EntryFilter(TxtSlave[b], [](QChar c) { return c.isDigit() || c == QLatin1Char('\b') ? c : QChar(); });
    connect(TxtSlave[b], &QLineEdit::textEdited, this,
            [this, b](const QString& text) { Handle([&] { logic_.SlaveBoxChanged(b, text); }); });
    connect(filter, &EntryFilter::Committed, this, [this, b] { Handle([&] { logic_.SlaveBoxEnter(b); }); });
    connect(filter, &EntryFilter::FocusLost, this, [this, b] { Handle([&] { logic_.SlaveBoxLostFocus(b); }); });
  }

  // The frames around the rows: a box per row, the heading cell split off,
  // the heading's own underline and the columns apart.
  for (int r = 0; r < kLiveRows; ++r) {
    // Each row's box starts 90 twips above the row's top and ends 90 twips short of the next row's
    // top. For example, row 0 spans 1425 to 2535, and row 1's box starts at 2625.
    const int top = kFirstRowTop + r * kRowPitch - 90;
    const int bottom = top + kRowPitch - 90;
    auto line = [&](int x1, int y1, int x2, int y2) {
      auto* l = new LineShape(Twips::Point(x1, y1), Twips::Point(x2, y2), this, QColor(128, 128, 128));
      // Border names are numbered in order of creation across all rows.
      l->setObjectName(QStringLiteral("LinBorder_%1").arg(LinBorder.size()));
      LinBorder.push_back(l);
    };
    line(kFrameLeft, top, kFrameRight, top);
    line(kFrameLeft, bottom, kFrameRight, bottom);
    line(kFrameLeft, top, kFrameLeft, bottom);
    line(kFrameRight, top, kFrameRight, bottom);
    line(kHeadingRight, top, kHeadingRight, bottom);
    for (int c = 1; c < kSlotsPerRow; ++c) {
      // Column separators sit 30 twips left of each column after the first and are inset 60 twips
      // from the box's top and bottom.
      const int x = kFirstColumn + c * kColumnPitch - 30;
      line(x, top + 60, x, bottom - 60);
    }
    line(kHeadingLeft, top + 360, kHeadingRight - 120, top + 360);
  }

  // The list stays hidden until the form asks for it; ShowForm then places it over the clicked
  // slot.
  CmbQuantity = Named(new FormComboBox(this), QStringLiteral("CmbQuantity"));
  CmbQuantity->setFixedWidth(Twips::ToPixels(1800));
  CmbQuantity->setMaxVisibleItems(20);
  CmbQuantity->hide();
  connect(CmbQuantity, &FormComboBox::Click, this,
          [this] { Handle([&] { logic_.QuantityChosen(CmbQuantity->ListIndex()); }); });

  // Bottom: the graph choice, the status, the buttons.
  Frame1 = Named(new QGroupBox(QStringLiteral("Graphing"), this), QStringLiteral("Frame1"));
  Frame1->setGeometry(Twips::Rect(kFrameLeft, 5010, 4080, 1125));
  Label8 = Place(new QLabel(QStringLiteral("Selection:"), Frame1), QStringLiteral("Label8"), {135, 330, 900, 285});
  CmbGraphing = Named(new FormComboBox(Frame1), QStringLiteral("CmbGraphing"));
  CmbGraphing->setGeometry(Twips::Rect(1080, 285, 2880, 330));
  connect(CmbGraphing, &FormComboBox::Click, this,
          [this] { Handle([&] { logic_.GraphChosen(CmbGraphing->ListIndex()); }); });
  BtnGraph =
      Place(new QPushButton(QStringLiteral("Show Graph"), Frame1), QStringLiteral("BtnGraph"), {1080, 690, 1440, 345});

  LblStatus = Place(new QLabel(QString(), this), QStringLiteral("LblStatus"), {4680, 5070, 3900, 450});
  LblStatus->setWordWrap(true);
  SetTextColour(LblStatus, kRed);
  BtnStart = Place(new QPushButton(QStringLiteral("Start"), this), QStringLiteral("BtnStart"), {4680, 5640, 915, 375});
  BtnStop = Place(new QPushButton(QStringLiteral("Stop"), this), QStringLiteral("BtnStop"), {5670, 5640, 915, 375});
  BtnSetup =
      Place(new QPushButton(QStringLiteral("Log Setup"), this), QStringLiteral("BtnSetup"), {6660, 5640, 1005, 375});
  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), {7740, 5640, 915, 375});
  BtnOK->setShortcut(QKeySequence(Qt::Key_Escape));

  connect(SpnAnaUp, &QPushButton::clicked, this, [this] { Handle([&] { logic_.SpinAnalogue(+1); }); });
  connect(SpnAnaDown, &QPushButton::clicked, this, [this] { Handle([&] { logic_.SpinAnalogue(-1); }); });
  connect(BtnStart, &QPushButton::clicked, this, [this] { Handle([&] { logic_.Start(); }); });
  // The running display's stop, also when its window is closed during a pass.
  // Declared before its handler is connected: the stop is taken while the
  // display still runs, before the handler ends it.
  OperationStop::DeclareControl(BtnStop, {[] { return gDataLoggingLiveActive; }});
  connect(BtnStop, &QPushButton::clicked, this, [this] { Handle([&] { logic_.Stop(); }); });
  // OK ends the display through the logic, which stops any run.
  connect(BtnOK, &QPushButton::clicked, this, [this] { StopDataLoggingLiveDisplay(); });
  // Shows the log setup window without focusing its file name, unlike the ShowLogSetup hook.
  connect(BtnSetup, &QPushButton::clicked, this, [] {
    FrmLiveSetup& setup = Window<FrmLiveSetup>();
    setup.show();
    setup.raise();
    setup.repaint();
    QCoreApplication::processEvents();
  });
  connect(BtnGraph, &QPushButton::clicked, this, [this] {
    // The graph is shown through the hook, and nothing happens if the hook is empty.
    if (logic_.hooks.ShowGraph) logic_.hooks.ShowGraph();
    QCoreApplication::processEvents();
  });
}

// Each hook gives the logic one way to reach windows or the unit. The log setup and graph hides
// act only on windows that ExistingWindow returns.
void FrmLiveDisp::InstallHooks() {
  LiveDisplayHooks& h = logic_.hooks;
  h.Show = [this] {
    ShowForm();
    repaint();
  };
  h.FocusSlaveBox = [this](int box) {
    // A box index other than 0 or 1 is ignored.
    if (box >= 0 && box < 2) TxtSlave[box]->setFocus();
  };
  h.HideWindow = [this] { hide(); };
  h.LogSettings = [] { return Window<FrmLiveSetup>().Settings(); };
  h.ShowLogSetup = [] {
    FrmLiveSetup& setup = Window<FrmLiveSetup>();
    setup.show();
    setup.raise();
    setup.repaint();
    setup.FocusFilename();
  };
  h.HideLogSetupAndGraph = [] {
    if (FrmLiveSetup* setup = ExistingWindow<FrmLiveSetup>()) setup->hide();
    if (FrmGraph* graph = ExistingWindow<FrmGraph>()) graph->hide();
  };
  h.Responders = [] { return gConnectedUnit().Responders(); };
  h.HideOtherForms = [](const QString& keep) { HideOtherForms(keep); };
  h.ReadAnalogueOutputSetup = [](int16_t row) { ReadAnalogueOutputSetup(row); };
  h.GraphVisible = [] { return WindowVisible<FrmGraph>(); };
  h.ShowGraph = [] {
    FrmGraph& graph = Window<FrmGraph>();
    graph.show();
    graph.raise();
    graph.repaint();
  };
  h.ConvertToNotepad = [](const QString& file) { ConvertLogToNotepadFormat(file); };
  h.RestartGraph = [] { Window<FrmGraph>().Restart(); };
  h.GraphCaptions = [](const QString& title, const QString& units) { Window<FrmGraph>().SetCaptions(title, units); };
  h.GraphUnits = [](const QString& units) { Window<FrmGraph>().SetUnits(units); };
  h.PlotGraphValue = [](const QVariant& value) { Window<FrmGraph>().PlotGraphValue(value); };
  // The graph takes its limits around the value this window shows.
  FrmGraph::SetLiveDisplayForm([] {
    // Returns the live display's form, or an empty form when no live display window is returned.
    FrmLiveDisp* live = ExistingWindow<FrmLiveDisp>();
    return live ? live->Logic().form : LiveDisplayForm{};
  });
}

// Runs the handler synchronously, then refreshes every widget from the form, so the widgets never
// lag the logic's state.
template <class F>
void FrmLiveDisp::Handle(F&& handler) {
  handler();
  ShowForm();
}

void FrmLiveDisp::FocusStart() { BtnStart->setFocus(); }

void FrmLiveDisp::PressOk() { PressButton(BtnOK); }

void FrmLiveDisp::closeEvent(QCloseEvent* event) {
  // Closed from its title bar: the display (and its log) ends as by OK, so
  // that no pass goes on reading the unit for a window that is gone.
  if (gDataLoggingLiveActive) StopDataLoggingLiveDisplay();
  QWidget::closeEvent(event);
}

// This is written directly, not through the form, so the next ShowForm sets the gauge's visibility
// from gaugeVisible[2] again.
void FrmLiveDisp::ShowThirdGauge(bool visible) { GgeAnalogue[2]->setVisible(visible); }

void FrmLiveDisp::UpdateState() { Handle([&] { logic_.UpdateState(); }); }

void FrmLiveDisp::BlankQuantities() { Handle([&] { logic_.BlankQuantities(); }); }

void FrmLiveDisp::StopDataLoggingLiveDisplay() { Handle([&] { logic_.StopDataLoggingLiveDisplay(); }); }

// Presses on the window itself reach the logic as background clicks, before the base handling.
void FrmLiveDisp::mousePressEvent(QMouseEvent* event) {
  Handle([&] { logic_.BackgroundClicked(); });
  QWidget::mousePressEvent(event);
}

// Copies the form onto the widgets in one direction only; nothing is read back into the form.
void FrmLiveDisp::ShowForm() {
  const LiveDisplayForm& f = logic_.form;
  for (int s = 0; s < kLiveSlots; ++s) {
    SetTextIfChanged(LblQuantity[s], f.quantity[s]);
    QFont font = LblQuantity[s]->font();
    // The font is replaced only when the underline differs.
    if (font.underline() != f.underlined[s]) {
      font.setUnderline(f.underlined[s]);
      LblQuantity[s]->setFont(font);
    }
    SetTextIfChanged(LblValue[s], f.value[s]);
    // A value wider than its slot (a bit list) shows its beginning.
    const bool fits = LblValue[s]->fontMetrics().horizontalAdvance(f.value[s]) <= LblValue[s]->width();
    LblValue[s]->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    SetTextIfChanged(LblUnits[s], f.units[s]);
  }
  for (int r = 0; r < kLiveRows; ++r) {
    SetTextIfChanged(LblSlave[r], f.slave[r]);
    SetTextIfChanged(LblSerial[r], f.serial[r]);
  }
  for (int b = 0; b < 2; ++b) {
    // The box is rewritten only when its text differs, so the user's own edits, already copied
    // into the form, are not reset while typing.
    if (TxtSlave[b]->text() != f.slaveBox[b]) TxtSlave[b]->setText(f.slaveBox[b]);
    TxtSlave[b]->setEnabled(f.slaveBoxesEnabled);
  }

  using namespace LiveGaugeLayout;
  ShpBackPanel->setGeometry(Twips::Rect(kPanelLeft, 285, f.backPanelWidthTwips, 1050));
  // Lowered so the gauges and captions draw over the grey panel.
  ShpBackPanel->lower();
  for (int i = 0; i < kGauges; ++i) {
    SetTextIfChanged(LblAnalogue[i], f.analogue[i]);
    LblAnalogue[i]->setVisible(f.analogueVisible[i]);
    LblAnalogue[i]->setEnabled(f.analogueEnabled[i]);
    GgeAnalogue[i]->setVisible(f.gaugeVisible[i]);
    // kNoNeedle clears the needle once. Any other percentage is applied only when it differs from
    // the gauge's current one.
    if (f.gaugePercent[i] == LiveDisplayForm::kNoNeedle) {
      if (GgeAnalogue[i]->Percent() != Gauge::kNoNeedle) GgeAnalogue[i]->ClearNeedle();
    } else if (GgeAnalogue[i]->Percent() != f.gaugePercent[i]) {
      GgeAnalogue[i]->SetPercent(f.gaugePercent[i]);
    }
    ShpAlarm[i]->setVisible(f.alarmVisible[i]);
  }
  SetTextIfChanged(LblSelectAnalogue, f.selectAnalogue);
  SpnAnaUp->setVisible(f.spinnersVisible);
  SpnAnaDown->setVisible(f.spinnersVisible);

  {
    // Blocking signals keeps the refill and the index change from sending a choice back into
    // logic_.
    const QSignalBlocker block(CmbQuantity);
    QStringList names;
    for (const LiveQuantity& q : f.quantities) names << q.name;
    QStringList shown;
    for (int i = 0; i < CmbQuantity->count(); ++i) shown << CmbQuantity->itemText(i);
    // The list is rebuilt only when the names change, but the current index is set on every call.
    if (names != shown) {
      CmbQuantity->clear();
      CmbQuantity->addItems(names);
    }
    CmbQuantity->setCurrentIndex(f.quantityIndex);
  }
  if (f.quantityListVisible) {
    // Over its label, moved left where the label's column lies too near the
    // window's right edge for the whole list.
    QPoint at = LblQuantity[f.quantitySlot]->pos() - Twips::Point(3, 3);
    at.setX(std::min(at.x(), width() - CmbQuantity->width()));
    // The list is hidden, moved, shown and raised only when it is first shown or its position
    // changes.
    if (!CmbQuantity->isVisible() || CmbQuantity->pos() != at) {
      CmbQuantity->hide();
      CmbQuantity->move(at);
      CmbQuantity->show();
      CmbQuantity->raise();
    }
  } else {
    CmbQuantity->hide();
  }

  {
    const QSignalBlocker block(CmbGraphing);
    QStringList texts;
    for (const auto& g : f.graphs) texts << g.text;
    QStringList shown;
    for (int i = 0; i < CmbGraphing->count(); ++i) shown << CmbGraphing->itemText(i);
    // The lists are compared by text only, so a change of slot under identical texts does not
    // rebuild the items or their slot data.
    if (texts != shown) {
      CmbGraphing->clear();
      for (const auto& g : f.graphs) CmbGraphing->addItem(g.text, static_cast<int>(g.slot));
    }
    CmbGraphing->setCurrentIndex(f.graphIndex);
  }

  BtnStart->setEnabled(f.startEnabled);
  BtnStop->setEnabled(f.stopEnabled);
  BtnSetup->setEnabled(f.setupEnabled);
  SetTextIfChanged(LblStatus, f.status);
  // The activity picture is replaced on every call with the frame the form names, sized to 480
  // twips.
  PicMoonPhase->setPixmap(ActivityFrames::Frame(f.activityFrame, Twips::ToPixels(480)));
}
