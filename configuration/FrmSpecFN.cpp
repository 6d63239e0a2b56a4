/*
 * Builds the special function window and routes its edits to the unit. The type, name and units
 * each show as a link label with an option list laid over it: clicking the label opens the list, a
 * choice is committed through CommitOptionPair, and losing focus closes the list. The type's
 * commit goes through ChooseSpecialFunctionType. When the type is accepted, the units list is
 * refilled, the inputs are arranged for gSpecialFunctionType and the type is shown on the board
 * configuration window. Each value box writes its own register when it takes a number. The free
 * functions reach the window through Window<FrmSpecFN>(), so other code can arrange, refill or
 * select without holding it.
 */
#include "configuration/FrmSpecFN.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/ConfigForm.h"
#include "configuration/FloatEntry.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/OptionPair.h"
#include "configuration/SpecialFunction.h"
#include "device/CDatabase.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/Shapes.h"
#include "windows/Windows.h"

using namespace ConfigForm;

namespace {

// Design, in twips.
constexpr int kClientWidth = 8790;
constexpr int kClientHeight = 2655;
constexpr int kRowTop = 510;
constexpr int kFirstInputTop = 990;
constexpr int kInputStep = 330;
constexpr int kParamLabelLeft = 2880;
constexpr int kParamLeft = 3360;
constexpr int kDensityLabelLeft = 5010;
constexpr int kDensityLeft = 7080;
// A value of every magnitude and sign shows whole: "-1.234568E+03" is the
// widest text of the boxes' format.
constexpr int kBoxWidth = 1605;

// The formula's two lines: "d" stands under "x", "d²" under "x²".
const QString kFormulaTop = QStringLiteral("y = A + Bx + Cx\u00B2");
const QString kFormulaBottom = QStringLiteral("         d    d\u00B2");
constexpr int kFirstBarColumn = 9;    // the "x" of "Bx"
constexpr int kSecondBarColumn = 14;  // the "x²" of "Cx²"

}  // namespace

FrmSpecFN::FrmSpecFN(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmSpecFN"));
  setWindowTitle(QStringLiteral("Special Function Calculation"));
  build();
  wire();
}

void FrmSpecFN::build() {
  SetDesignedLook(this, kClientWidth, kClientHeight);
  auto label = [this](const QString& name, const QString& text, int l, int t, int w) {
    return Place(new QLabel(text, this), name, l, t, w, 255);
  };
  auto spec = [&](int k, const QString& text, int l, int t, int w) {
    LblSpecFN[k] = label(Indexed("LblSpecFN", k), text, l, t, w);
    LblSpecFN[k]->setEnabled(false);
  };
  auto value = [this](const QString& name, int l, int w) {
    return Place(new HyperlinkLabel(this), name, l, kRowTop, w, 255);
  };
  // Each list is 120 twips wider than the value label it covers.
  auto combo = [this](const QString& name, int l, int w) { return OptionCombo(this, name, l, kRowTop, w + 120); };
  auto box = [this](const QString& name, int l, int row) {
    return EntryBox(this, name, l, kFirstInputTop + row * kInputStep - 30, kBoxWidth);
  };

  // Fills the DeviceHeader base, whose barUnitType is lowered once everything is placed.
  static_cast<DeviceHeader&>(*this) = BuildDeviceHeader(this, kClientHeight);

  // Type, name and units.
  Label34 = label(QStringLiteral("Label34"), QStringLiteral("Special function: "), 480, kRowTop, 1800);
  LblFNtype = value(QStringLiteral("LblFNtype"), 2280, 2040);
  spec(10, QStringLiteral("Name:"), 4380, kRowTop, 600);
  LblFNname = value(QStringLiteral("LblFNname"), 4980, 1200);
  spec(11, QStringLiteral("Units:"), 6240, kRowTop, 600);
  LblFNunits = value(QStringLiteral("LblFNunits"), 6840, 1320);
  CmbFNtype = combo(QStringLiteral("CmbFNtype"), 2280, 2040);
  CmbFNname = combo(QStringLiteral("CmbFNname"), 4980, 1200);
  // The units list is given 1200, so with the lambda's 120 added it is exactly as wide as its
  // 1320-twip label.
  CmbFNunits = combo(QStringLiteral("CmbFNunits"), 6840, 1320 - 120);
  // "Name:" and "Units:" fill their designed width in this font: each value
  // (and the list lying over it) starts a blank's width after its caption and
  // keeps its right edge.
  for (const auto& [caption, value, list] : {std::tuple{LblSpecFN[10], static_cast<QWidget*>(LblFNname), CmbFNname},
                                             std::tuple{LblSpecFN[11], static_cast<QWidget*>(LblFNunits), CmbFNunits}}) {
    // clear is the caption's left edge plus the width of its text and one blank. A widget starting
    // left of clear moves right and narrows by the same amount, keeping its right edge. For
    // example, a caption at pixel 290 measuring 45 gives clear = 335, and a label at 331 that is
    // 80 wide becomes a label at 335 that is 76 wide.
    const int clear = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text() + QLatin1Char(' '));
    for (QWidget* w : {value, static_cast<QWidget*>(list)})
      if (w->x() < clear) w->setGeometry(clear, w->y(), w->width() - (clear - w->x()), w->height());
  }

  buildFormula();

  // A, B, C and d; the densities.
  spec(3, QStringLiteral("A = "), kParamLabelLeft, kFirstInputTop, 480);
  spec(5, QStringLiteral("B = "), kParamLabelLeft, kFirstInputTop + kInputStep, 480);
  spec(6, QStringLiteral("C = "), kParamLabelLeft, kFirstInputTop + 2 * kInputStep, 480);
  spec(7, QStringLiteral("d = "), kParamLabelLeft, kFirstInputTop + 3 * kInputStep, 480);
  // Box rows step 330 twips and sit 30 twips above their caption, so row 2's box top is 990 + 660
  // − 30 = 1620, beside a caption at 1650.
  for (int i = 0; i < 4; ++i) TxtFNparam[i] = box(Indexed("TxtFNparam", i), kParamLeft, i);
  // Density captions are 2070 twips wide and end where the density boxes begin.
  spec(4, QStringLiteral("Density of water:"), kDensityLabelLeft, kFirstInputTop, kDensityLeft - kDensityLabelLeft);
  spec(8, QStringLiteral("Density of product A:"), kDensityLabelLeft, kFirstInputTop + kInputStep,
       kDensityLeft - kDensityLabelLeft);
  spec(9, QStringLiteral("Density of product B:"), kDensityLabelLeft, kFirstInputTop + 2 * kInputStep,
       kDensityLeft - kDensityLabelLeft);
  TxtDensWater = box(QStringLiteral("TxtDensWater"), kDensityLeft, 0);
  TxtDensA = box(QStringLiteral("TxtDensA"), kDensityLeft, 1);
  TxtDensB = box(QStringLiteral("TxtDensB"), kDensityLeft, 2);

  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), kDensityLeft, 2160, kBoxWidth,
                375);
  barUnitType->lower();
}

// y = A + B·(x/d) + C·(x²/d²), in a fixed-pitch font so that the bars fall
// between each "x" and the "d" under it.
void FrmSpecFN::buildFormula() {
  QFont mono(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  mono.setPointSizeF(8.25);
  mono.setBold(true);
  const QFontMetrics metrics(mono);
  // One column is the width of 'x'; in a fixed-pitch font every character has that width, so
  // column n starts n widths from the left.
  const int column = metrics.horizontalAdvance(QLatin1Char('x'));
  const QPoint origin = Twips::Point(480, kFirstInputTop);
  const int lineHeight = metrics.height();
  const QString texts[2] = {kFormulaTop, kFormulaBottom};
  for (int k = 0; k < 2; ++k) {
    auto* lbl = new QLabel(texts[k], this);
    lbl->setObjectName(Indexed("LblSpecFN", k));
    lbl->setFont(mono);
    // The second line sits lineHeight + 2 below the first, and each label is one column wider than
    // its text.
    lbl->setGeometry(origin.x(), origin.y() + k * (lineHeight + 2), column * (texts[k].size() + 1), lineHeight);
    lbl->setEnabled(false);
    LblSpecFN[k] = lbl;
  }
  // The bars lie in the two-pixel gap between the lines, just above the second line.
  const int barY = origin.y() + lineHeight + 1;
  // The first bar spans the single column of "x"; the second spans the two columns of "x²",
  // columns 14 and 15.
  LinSpecFN[0] = new LineShape(QPoint(origin.x() + kFirstBarColumn * column, barY),
                               QPoint(origin.x() + (kFirstBarColumn + 1) * column, barY), this);
  LinSpecFN[1] = new LineShape(QPoint(origin.x() + kSecondBarColumn * column, barY),
                               QPoint(origin.x() + (kSecondBarColumn + 2) * column, barY), this);
  for (int k = 0; k < 2; ++k) {
    LinSpecFN[k]->setObjectName(Indexed("LinSpecFN", k));
    // The bars stay hidden until ArrangeInputs shows them for the quadratic.
    LinSpecFN[k]->hide();
  }
  // Caption 2 sits on the fourth input row, level with d's caption.
  auto* where = new QLabel(QStringLiteral("where x is base density."), this);
  where->setObjectName(Indexed("LblSpecFN", 2));
  where->setGeometry(Twips::Rect(480, kFirstInputTop + 3 * kInputStep, 2340, 255));
  where->setEnabled(false);
  LblSpecFN[2] = where;
}

void FrmSpecFN::wire() {
  // The label opens its list, the list's click commits, focus loss closes it, and Escape acts as a
  // background click that moves the focus to OK.
  auto pair = [this](HyperlinkLabel* label, FormComboBox* combo, void (FrmSpecFN::*open)(),
                     void (FrmSpecFN::*click)(), void (FrmSpecFN::*lost)()) {
    connect(label, &HyperlinkLabel::clicked, this, open);
    connect(combo, &FormComboBox::Click, this, click);
    auto* watch = new OptionComboWatch(combo);
    connect(watch, &OptionComboWatch::FocusLost, this, lost);
    connect(watch, &OptionComboWatch::Escape, this, &FrmSpecFN::Form_Click);
  };
  pair(LblFNtype, CmbFNtype, &FrmSpecFN::LblFNtype_Click, &FrmSpecFN::CmbFNtype_Click, &FrmSpecFN::CmbFNtype_LostFocus);
  pair(LblFNname, CmbFNname, &FrmSpecFN::LblFNname_Click, &FrmSpecFN::CmbFNname_Click, &FrmSpecFN::CmbFNname_LostFocus);
  pair(LblFNunits, CmbFNunits, &FrmSpecFN::LblFNunits_Click, &FrmSpecFN::CmbFNunits_Click,
       &FrmSpecFN::CmbFNunits_LostFocus);

  // Parameter d is also the density of water: either box shows what the other took.
  for (int i = 0; i < 4; ++i) {
    // A, B, C and d are consecutive registers starting at kQuadraticParameterRegister.
    const auto reg = static_cast<int16_t>(kQuadraticParameterRegister + i);
    WireFloatEntryBox(TxtFNparam[i], kSpecialFunctionEntryFormat, [this, reg, i](double v) {
      WriteSpecialFunctionValue(reg, v);
      // Only parameter d, index 3, copies its text into the water density box.
      if (i == 3) TxtDensWater->setText(TxtFNparam[3]->text());
    });
  }
  WireFloatEntryBox(TxtDensWater, kSpecialFunctionEntryFormat, [this](double v) {
    WriteSpecialFunctionValue(kWaterDensityRegister, v);
    // After its own register is written, the water density's text goes back into d's box.
    TxtFNparam[3]->setText(TxtDensWater->text());
  });
  WireFloatEntryBox(TxtDensA, kSpecialFunctionEntryFormat,
                    [](double v) { WriteSpecialFunctionValue(kProductADensityRegister, v); });
  WireFloatEntryBox(TxtDensB, kSpecialFunctionEntryFormat,
                    [](double v) { WriteSpecialFunctionValue(kProductBDensityRegister, v); });
  connect(BtnOK, &QPushButton::clicked, this, &FrmSpecFN::BtnOK_Click);
}

// The name list takes register 7's options and the units list takes register 8's.
void FrmSpecFN::FillNameAndUnitsLists() {
  CDatabase& db = gDatabase();
  db.FillOptionCombo(CmbFNname, 7);
  db.FillOptionCombo(CmbFNunits, 8);
}

void FrmSpecFN::LblFNtype_Click() { OpenOptionPair(LblFNtype, CmbFNtype); }

void FrmSpecFN::CmbFNtype_Click() {
  CommitOptionPair(LblFNtype, CmbFNtype, [](const QString& text) {
    // A refused type changes nothing else. An accepted type refills the units list before the
    // inputs are arranged, and then the board configuration window shows the same text.
    if (!ChooseSpecialFunctionType(text)) return;
    FillQuadraticUnitsCombo();
    ArrangeSpecialFunctionControls(gSpecialFunctionType);
    Window<FrmBoardCfg>().ShowSpecialFunctionType(text);
  });
}

void FrmSpecFN::CmbFNtype_LostFocus() { CloseOptionPair(LblFNtype, CmbFNtype); }

void FrmSpecFN::LblFNname_Click() { OpenOptionPair(LblFNname, CmbFNname); }

void FrmSpecFN::CmbFNname_Click() {
  CommitOptionPair(LblFNname, CmbFNname, [](const QString& text) { ChooseSpecialFunctionName(text); });
}

void FrmSpecFN::CmbFNname_LostFocus() { CloseOptionPair(LblFNname, CmbFNname); }

void FrmSpecFN::LblFNunits_Click() { OpenOptionPair(LblFNunits, CmbFNunits); }

void FrmSpecFN::CmbFNunits_Click() {
  CommitOptionPair(LblFNunits, CmbFNunits, [](const QString& text) { ChooseSpecialFunctionUnits(text); });
}

void FrmSpecFN::CmbFNunits_LostFocus() { CloseOptionPair(LblFNunits, CmbFNunits); }

// Every value was written as it was taken, so hiding is all OK does.
void FrmSpecFN::BtnOK_Click() { hide(); }

void FrmSpecFN::Form_Click() { BtnOK->setFocus(); }

void FrmSpecFN::mousePressEvent(QMouseEvent* event) {
  // The base handler runs first; then the focus moves to OK, as for a click on the background.
  QWidget::mousePressEvent(event);
  Form_Click();
}

void FrmSpecFN::ArrangeInputs(int16_t fnType) {
  const HourglassGuard hourglass;
  const SpecialFunctionInputs inputs = InputsForType(fnType);
  // Every caption starts disabled, and each group below re-enables its own by its flag. A type
  // whose only input is water density would leave just that box and caption 4 enabled.
  for (QLabel* lbl : LblSpecFN) lbl->setEnabled(false);
  for (LineShape* bar : LinSpecFN) bar->setVisible(inputs.quadratic);
  // The name and units pairs follow the quadratic flag; the type pair is left alone.
  for (QWidget* c : std::initializer_list<QWidget*>{LblFNname, LblFNunits, CmbFNname, CmbFNunits})
    c->setEnabled(inputs.quadratic);
  for (QLineEdit* box : TxtFNparam) box->setEnabled(inputs.quadratic);
  for (int k : {0, 1, 2, 3, 5, 6, 7, 10, 11}) LblSpecFN[k]->setEnabled(inputs.quadratic);
  TxtDensWater->setEnabled(inputs.waterDensity);
  LblSpecFN[4]->setEnabled(inputs.waterDensity);
  for (QWidget* c : std::initializer_list<QWidget*>{TxtDensA, TxtDensB, LblSpecFN[8], LblSpecFN[9]})
    c->setEnabled(inputs.productDensities);
}

void FrmSpecFN::ShowQuadraticUnits(const QuadraticUnits& units) {
  // The list is emptied before its caption and items change; index −1 leaves nothing selected.
  CmbFNunits->Clear();
  LblFNunits->setText(units.caption);
  CmbFNunits->addItems(units.items);
  CmbFNunits->setCurrentIndex(-1);
}

void FrmSpecFN::ShowTypeList(const QStringList& items, std::optional<int> entry) {
  CmbFNtype->clear();
  CmbFNtype->addItems(items);
  CmbFNtype->setCurrentIndex(-1);
  // Without an entry the list is refilled but left unselected.
  if (entry) CmbFNtype->SetListIndex(*entry);
}

void ArrangeSpecialFunctionControls(int16_t FnType) { Window<FrmSpecFN>().ArrangeInputs(FnType); }

void FillQuadraticUnitsCombo() {
  // The units shown depend only on gSpecialFunctionType, so it must be set before this runs.
  const HourglassGuard hourglass;
  FrmSpecFN& w = Window<FrmSpecFN>();
  w.ShowQuadraticUnits(QuadraticUnitsFor(gSpecialFunctionType));
}

void SelectSpecialFunctionType() {
  const HourglassGuard hourglass;
  const QVariant value = gDatabase().GetValue(kSpecialFunctionTypeRegister);
  // Without a value read there is nothing to select, and nothing to write back.
  if (value.isNull()) return;
  FrmSpecFN& w = Window<FrmSpecFN>();
  // The list comes from register 6's option strings, and the entry comes from the value just read.
  w.ShowTypeList(gDatabase().OptionStrings(kSpecialFunctionTypeRegister), SpecialFunctionTypeEntry(value));
}
