/*
 * Builds the referred density window and keeps it in step with the unit. The temperature boxes
 * form one column, and the density boxes form a row-major grid beside it with kCurves boxes per
 * row. Each box commits through CommitEntry, which checks the text and writes one register.
 * ReadMaterialReference empties every control and refills it from one ReadMatrix result, and a
 * units change writes the units and then reads the whole table again. OK collects every text into
 * an OkForm, and OkFinding decides whether the window hides, warns and hides, or stays open with
 * the focus on the control at fault.
 */
#include "configuration/FrmMatRef.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/ReferralEntry.h"
#include "configuration/OutputUnits.h"
#include "controls/sidebar/SideBarHost.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "platform/com/ControlHost.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/DesignedForm.h"
#include "platform/forms/Shapes.h"
#include "windows/UnitHeader.h"

using namespace DensityMatrix;

namespace {

// Design, in twips.
constexpr int kClientWidth = 6615;
constexpr int kClientHeight = 3855;
constexpr int kSideBarWidth = 375;
constexpr int kTemperatureLeft = 480;
constexpr int kDensityLeft = 1680;
constexpr int kColumnStep = 1200;
constexpr int kBoxWidth = 1005;
constexpr int kFirstRowTop = 870;
constexpr int kRowStep = 390;

}  // namespace

FrmMatRef::FrmMatRef(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmMatRef"));
  setWindowTitle(QStringLiteral("Referred Density Matrix"));
  build();
  CmbUnits->addItems(UnitsTexts());
  // Nothing is selected until a read sets the unit's position.
  CmbUnits->setCurrentIndex(-1);
}

void FrmMatRef::build() {
  SetPlainDesignedLook(this, kClientWidth, kClientHeight);

  // Every label is 255 twips high; heading uses the same placement and adds bold and underline.
  auto label = [this](const char* name, const QString& text, int l, int t, int w) {
    return Place(new QLabel(text, this), QLatin1String(name), l, t, w, 255);
  };
  auto heading = [&](const char* name, const QString& text, int l, int t, int w) {
    QLabel* lbl = label(name, text, l, t, w);
    QFont f = lbl->font();
    f.setUnderline(true);
    f.setBold(true);
    lbl->setFont(f);
    return lbl;
  };

  barUnitType = kssb::CreateSideBar(this);
  barUnitType->setGeometry(Twips::Rect(0, 0, kSideBarWidth, kClientHeight));

  Label7 = label("Label7", QStringLiteral("Units:"), 4290, 150, 660);
  CmbUnits = Place(new FormComboBox(this), QStringLiteral("CmbUnits"), 4950, 120, 1470, 315);
  Label1 = heading("Label1", QStringLiteral("Temperatures"), kTemperatureLeft, 540, 1560);
  // The densities heading starts over the second curve's column, at 1680 + 1200 = 2880.
  Label2 = heading("Label2", QStringLiteral("Densities"), kDensityLeft + kColumnStep, 540, 1200);

  // The curve lines run from 60 twips above the first row to 60 twips below the last box. With
  // five rows that is 810 to 870 + 4 × 390 + 345 = 2775, and the last box ends at 2715.
  const int lineTop = kFirstRowTop - 60;
  const int lineBottom = kFirstRowTop + (kRows - 1) * kRowStep + 345;
  for (int c = 0; c < kCurves; ++c) {
    const int left = kDensityLeft + c * kColumnStep;
    for (int side = 0; side < 2; ++side) {
      const int x = side ? left + kBoxWidth + 45 : left - 45;
      LineShape*& l = Line[static_cast<size_t>(2 * c + side)];
      l = new LineShape(Twips::Point(x, lineTop), Twips::Point(x, lineBottom), this, Qt::black, 2);
      l->setObjectName(QStringLiteral("Line%1").arg(2 * c + side + 1));
    }
  }
  for (int r = 0; r < kRows; ++r) {
    const int top = kFirstRowTop + r * kRowStep;
    TxtTemp[static_cast<size_t>(r)] =
        Place(new QLineEdit(this), Indexed("TxtTemp", r), kTemperatureLeft, top, kBoxWidth, 285);
    for (int c = 0; c < kCurves; ++c) {
      // The grid is row-major: with four curves, row 1 column 2 is box 1 × 4 + 2 = 6.
      const int i = r * kCurves + c;
      TxtRefEntry[static_cast<size_t>(i)] =
          Place(new QLineEdit(this), Indexed("TxtRefEntry", i), kDensityLeft + c * kColumnStep, top, kBoxWidth, 285);
    }
  }
  Label6 = label("Label6", QStringLiteral("(lowest)"), kTemperatureLeft, kFirstRowTop + kRows * kRowStep - 60, 960);
  Label3 = label("Label3", QStringLiteral("Referral temperature:"), kTemperatureLeft, 3090, 1920);
  CmbRefTemp = Place(new FormComboBox(this), QStringLiteral("CmbRefTemp"), 2520, 3060, 1200, 315);
  Label4 = label("Label4", QStringLiteral("Slave address:"), kTemperatureLeft, 3480, 1320);
  LblSlave = label("LblSlave", QString(), 1860, 3480, 600);
  Label5 = label("Label5", QStringLiteral("Serial Number:"), 2460, 3480, 1440);
  LblSerial = label("LblSerial", QString(), 3900, 3480, 900);
  ShowConnectedUnitIn(LblSlave, LblSerial);
  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), 5085, 3360, 1335, 375);
  // The side bar and the lines go to the bottom of the sibling stacking order, so the boxes and
  // labels they touch draw over them.
  barUnitType->lower();
  for (LineShape* l : Line) l->lower();

  connect(CmbUnits, &FormComboBox::Click, this, &FrmMatRef::CmbUnits_Click);
  connect(CmbRefTemp, &FormComboBox::Click, this, &FrmMatRef::CmbRefTemp_Click);
  connect(BtnOK, &QPushButton::clicked, this, &FrmMatRef::BtnOK_Click);
  for (int r = 0; r < kRows; ++r)
    WireNumberBox(TxtTemp[static_cast<size_t>(r)], LettingNumberKeysIn(TemperatureEntryKey),
                  [this, r] { return TxtTemp_Commit(r); });
  for (int i = 0; i < kDensities; ++i)
    WireNumberBox(TxtRefEntry[static_cast<size_t>(i)], LettingNumberKeysIn(DensityEntryKey),
                  [this, i] { return TxtRefEntry_Commit(i); });

  // Tab order is units, then temperatures top to bottom, then densities row by row, then referral
  // temperature, then OK.
  std::vector<QWidget*> order{CmbUnits};
  order.insert(order.end(), TxtTemp.begin(), TxtTemp.end());
  order.insert(order.end(), TxtRefEntry.begin(), TxtRefEntry.end());
  order.push_back(CmbRefTemp);
  order.push_back(BtnOK);
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void FrmMatRef::ReadMaterialReference() {
  const HourglassGuard hourglass;
  const SuppressEventsGuard quiet;
  // Any earlier stop request is cleared so it cannot end this read.
  gAbortRequested = false;
  setEnabled(false);
  // Every control is emptied first, so a read that ends early leaves blanks rather than values
  // from before.
  CmbUnits->SetListIndex(-1);
  CmbRefTemp->SetListIndex(-1);
  for (QLineEdit* box : TxtTemp) box->clear();
  for (QLineEdit* box : TxtRefEntry) box->clear();
  // Only ReadMatrix runs in the abortable scope; filling the controls afterwards cannot be
  // stopped.
  const Reading reading = [] {
    const AbortableGuard abortable;
    return ReadMatrix();
  }();
  CmbUnits->SetListIndex(reading.unitsPosition);
  // The referral list is replaced with the read's items and left unselected until the boxes are
  // filled; it is then set to the read position.
  CmbRefTemp->Clear();
  CmbRefTemp->addItems(reading.referenceItems);
  CmbRefTemp->setCurrentIndex(-1);
  for (int r = 0; r < kRows; ++r)
    ShowNumber(TxtTemp[static_cast<size_t>(r)], reading.temperatures[static_cast<size_t>(r)]);
  for (int i = 0; i < kDensities; ++i)
    ShowNumber(TxtRefEntry[static_cast<size_t>(i)], reading.densities[static_cast<size_t>(i)]);
  CmbRefTemp->SetListIndex(reading.referencePosition);
  setEnabled(true);
}

void FrmMatRef::CmbUnits_Click() {
  // Changes made by code return here without writing.
  if (gSuppressEvents & kSuppressCodeChange) return;
  WriteUnits(CmbUnits->ListIndex());
  // Once the units are written, the output units for k = 0 to 3 are refreshed and the whole table
  // is read again, so every box shows what the unit now holds.
  for (int16_t k = 0; k <= 3; ++k) RefreshOutputUnits(k);
  ReadMaterialReference();
}

void FrmMatRef::CmbRefTemp_Click() {
  if (gSuppressEvents & kSuppressCodeChange) return;
  WriteReferencePosition(CmbRefTemp->ListIndex());
}

EntryOutcome FrmMatRef::TxtTemp_Commit(int row) {
  // The three messages cover an empty box, text that is not a valid float, and a value out of
  // range.
  const EntryOutcome outcome = CommitEntry(
      TxtTemp[static_cast<size_t>(row)]->text(),
      {QStringLiteral("You must supply a temperature."), QStringLiteral("Temperature must be a valid float."),
       OutOfRangeMessage(QStringLiteral("Temperature"))},
      TemperatureRegister(row), TemperatureEntryKey);
  // Only a written temperature rebuilds the referral list, whose items come from the temperature
  // boxes.
  if (outcome == EntryOutcome::Written) RebuildReferenceList();
  return outcome;
}

EntryOutcome FrmMatRef::TxtRefEntry_Commit(int i) {
  return CommitEntry(TxtRefEntry[static_cast<size_t>(i)]->text(),
                     {QStringLiteral("You must supply a density."), QStringLiteral("Density must be a valid float."),
                      OutOfRangeMessage(QStringLiteral("Density"))},
                     DensityRegister(i), DensityEntryKey);
}

void FrmMatRef::RebuildReferenceList() {
  // The position is taken before the list is cleared and set again after the refill. The referral
  // therefore keeps its row while its text follows the edited temperature.
  const int position = CmbRefTemp->ListIndex();
  const SuppressEventsGuard quiet;
  std::array<QString, kRows> texts;
  for (int r = 0; r < kRows; ++r) texts[static_cast<size_t>(r)] = TxtTemp[static_cast<size_t>(r)]->text();
  CmbRefTemp->Clear();
  CmbRefTemp->addItems(ReferenceItemsFromBoxes(texts));
  CmbRefTemp->setCurrentIndex(-1);
  CmbRefTemp->SetListIndex(position);
}

void FrmMatRef::BtnOK_Click() {
  OkForm form;
  form.units = CmbUnits->Text();
  for (int r = 0; r < kRows; ++r) form.temperatures[static_cast<size_t>(r)] = TxtTemp[static_cast<size_t>(r)]->text();
  form.referenceTemperature = CmbRefTemp->Text();
  for (int i = 0; i < kDensities; ++i) form.densities[static_cast<size_t>(i)] = TxtRefEntry[static_cast<size_t>(i)]->text();
  // With no finding the window hides. A warning is shown and the window hides anyway. Anything
  // else is an error that keeps the window open.
  const std::optional<Finding> finding = OkFinding(form);
  if (!finding) {
    hide();
    return;
  }
  if (finding->warning()) {
    Dialogs::MsgBox(finding->message, Msg::OKOnly | Msg::Exclamation, QStringLiteral("WARNING!"));
    hide();
    return;
  }
  Dialogs::MsgBox(finding->message, Msg::OKOnly | Msg::Exclamation, QStringLiteral("General Error"));
  // The window stays shown and is redrawn after the message, then the focus goes to the control
  // the finding names; Temperature and Density use the finding's index.
  show();
  repaint();
  switch (finding->focus) {
    case Finding::Focus::Units: CmbUnits->setFocus(); break;
    case Finding::Focus::Temperature: TxtTemp[static_cast<size_t>(finding->index)]->setFocus(); break;
    case Finding::Focus::Reference: CmbRefTemp->setFocus(); break;
    case Finding::Focus::Density: TxtRefEntry[static_cast<size_t>(finding->index)]->setFocus(); break;
    case Finding::Focus::None: break;
  }
}
