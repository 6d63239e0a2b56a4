/*
 * Builds the "Referred Viscosity Curves" window in code and acts as the View that
 * ViscosityReferral drives. The constructor lays out labels, eight temperature and viscosity box
 * pairs, the source combo, the referral temperature box and OK, fills the source list, then ties
 * each box to its register. A read goes through Read(*this), which calls back ClearBoxes,
 * SetReading, ShowSlaveAndSerial, SelectSource and ShowBox. Edits come back through Commit and
 * UpdateValue, with BoxOf mapping a register to its box in both directions. A commit that arrives
 * while UpdateValue is still running is refused.
 */
#include "configuration/FrmViscRef.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/ConfigForm.h"
#include "platform/Dialogs.h"
#include "configuration/FloatEntryBox.h"
#include "platform/forms/FormComboBox.h"

using namespace ConfigForm;
using namespace ViscosityReferral;

namespace {

// Design, in twips.
constexpr int kClientWidth = 8685;
constexpr int kClientHeight = 4785;
constexpr int kLegendLeft = 600;
constexpr int kFirstColumn = 1920;
// Horizontal distance between curve columns: curve c starts at 1920 + 1680 c.
constexpr int kColumnStep = 1680;
constexpr int kViscosityShift = 360;  // a curve's viscosity boxes a little right of its temperatures
constexpr int kBoxWidth = 1200;
// Tops of the lowest-temperature band (first points) and the highest-temperature band (second
// points); each band's Temp row lies one step below its top, and its Visc row two steps below.
constexpr int kUpperTop = 840;
constexpr int kLowerTop = 2040;
constexpr int kRowStep = 360;

}  // namespace

FrmViscRef::FrmViscRef(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmViscRef"));
  setWindowTitle(QStringLiteral("Referred Viscosity Curves"));
  SetDesignedLook(this, kClientWidth, kClientHeight);

  // The header builder supplies the unit-type bar and the slave and serial labels that
  // ShowSlaveAndSerial fills later.
  const DeviceHeader header = BuildDeviceHeader(this, kClientHeight);
  barUnitType = header.barUnitType;
  LblSlave = header.LblSlave;
  LblSerial = header.LblSerial;
  header.Label3->setObjectName(QStringLiteral("Label5"));

  auto label = [this](const char* name, const QString& text, int left, int top, int width) {
    // Every label is 255 twips high.
    return Place(new QLabel(text, this), QLatin1String(name), left, top, width, 255);
  };
  QLabel* heading = label("Label2", QStringLiteral("Temperatures, Viscosities"), kLegendLeft, 450, 3000);
  QFont underlined = heading->font();
  underlined.setUnderline(true);
  heading->setFont(underlined);
  label("Label8", QStringLiteral("(Lowest temperatures)"), kLegendLeft, kUpperTop, 3000);
  label("Label1", QStringLiteral("Temp -->"), kLegendLeft, kUpperTop + kRowStep, 1200);
  label("Label3", QStringLiteral("Visc -->"), kLegendLeft, kUpperTop + 2 * kRowStep, 1200);
  label("Label9", QStringLiteral("(Highest temperatures)"), kLegendLeft, kLowerTop, 3000);
  label("Label6", QStringLiteral("Temp -->"), kLegendLeft, kLowerTop + kRowStep, 1200);
  label("Label7", QStringLiteral("Visc -->"), kLegendLeft, kLowerTop + 2 * kRowStep, 1200);
  for (int i = 0; i < kPoints; ++i) {
    // Curve i / 2 is column i / 2; its first point in the upper band, its second in the lower.
    const int left = kFirstColumn + (i / 2) * kColumnStep;
    // The 15-twip lift sets the box slightly above its legend row. For example, i = 3 is curve 1's
    // second point: its temperature box is at left 1920 + 1680 = 3600, top 2040 + 360 - 15 = 2385,
    // and its viscosity box is at 3960, 2745.
    const int top = (i % 2 == 0 ? kUpperTop : kLowerTop) + kRowStep - 15;
    TxtTemp[static_cast<size_t>(i)] = EntryBox(this, Indexed("TxtTemp", i), left, top, kBoxWidth);
    TxtViscPoint[static_cast<size_t>(i)] =
        EntryBox(this, Indexed("TxtViscPoint", i), left + kViscosityShift, top + kRowStep, kBoxWidth);
  }
  label("Label12", QStringLiteral("Source:"), kLegendLeft, 3330, 2250);
  CmbSource = Place(new FormComboBox(this), QStringLiteral("CmbSource"), 2880, 3300, 2880, 315);
  SetTextColour(CmbSource, kEditableBlue);
  label("Label13", QStringLiteral("Referral temperature:"), kLegendLeft, 3750, 2250);
  TxtRefTemp = EntryBox(this, QStringLiteral("TxtRefTemp"), 2880, 3735, kBoxWidth);
  // OK sits 150 twips in from the right and bottom edges, at 8685 - 150 - 1125 = 7410 and 4785 -
  // 150 - 420 = 4215.
  BtnOK = Place(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BtnOK"), kClientWidth - 150 - 1125,
                kClientHeight - 150 - 420, 1125, 420);
  // Without auto-default, OK does not become the default button when it takes the focus.
  BtnOK->setAutoDefault(false);

  // The window's load: the source list from the built-in option list.
  {
    // Events are suppressed for the block, so clearing and refilling the list is not taken as a
    // user's choice of source. Each entry's value goes in as item data, which CmbSource_Click and
    // SelectSource look up.
    gEntryHandled = false;
    const SuppressEventsGuard quiet;
    CmbSource->Clear();
    for (const SourceEntry& entry : SourceEntries()) CmbSource->addItem(entry.text, entry.value);
  }

  // The boxes have no key rule of their own: every character reaches them.
  auto wire = [this](QLineEdit* box, int16_t reg) { WireNumberBox(box, {}, [this, reg] { return Commit(reg); }); };
  wire(TxtRefTemp, kReferralTemperatureRegister);
  for (int i = 0; i < kPoints; ++i) {
    wire(TxtTemp[static_cast<size_t>(i)], TemperatureRegister(i));
    wire(TxtViscPoint[static_cast<size_t>(i)], ViscosityRegister(i));
  }
  connect(CmbSource, &FormComboBox::Click, this, &FrmViscRef::CmbSource_Click);
  connect(BtnOK, &QPushButton::clicked, this, &FrmViscRef::BtnOK_Click);
}

// Read fills the window through this object's View overrides.
void FrmViscRef::ReadViscosityReference() { Read(*this); }

EntryOutcome FrmViscRef::UpdateValue(int16_t iRegister, QLineEdit* txtValue) {
  // The flag stays raised for the whole write, so a Commit reached meanwhile returns Left instead
  // of starting a second write.
  mReportingError = true;
  const EntryOutcome outcome = ViscosityReferral::UpdateValue(iRegister, txtValue->text());
  mReportingError = false;
  return outcome;
}

// Linear search over the referral temperature and the eight point pairs; a register no box shows
// gives null.
QLineEdit* FrmViscRef::BoxOf(int16_t reg) const {
  if (reg == kReferralTemperatureRegister) return TxtRefTemp;
  for (int i = 0; i < kPoints; ++i) {
    if (reg == TemperatureRegister(i)) return TxtTemp[static_cast<size_t>(i)];
    if (reg == ViscosityRegister(i)) return TxtViscPoint[static_cast<size_t>(i)];
  }
  return nullptr;
}

EntryOutcome FrmViscRef::Commit(int16_t reg) {
  // Returns Left without writing while a write is in progress or while controls are being changed
  // by code.
  if (mReportingError || (gSuppressEvents & kSuppressCodeChange)) return EntryOutcome::Left;
  QLineEdit* box = BoxOf(reg);
  return box ? UpdateValue(reg, box) : EntryOutcome::Left;
}

void FrmViscRef::CmbSource_Click() {
  const int index = CmbSource->ListIndex();
  std::optional<int32_t> value;
  // With nothing selected (index -1), an empty value goes to ChooseSource.
  if (index >= 0) value = CmbSource->itemData(index).toInt();
  ChooseSource(value, *this);
}

void FrmViscRef::BtnOK_Click() {
  // BoxOf's result is used unchecked, so FirstEmptyBox must only ask about registers that this
  // window shows.
  const std::optional<EmptyBox> empty = FirstEmptyBox([this](int16_t reg) { return BoxOf(reg)->text(); });
  if (!empty) {
    // With every box filled, the window is only hidden. Values were already written as each entry
    // was accepted.
    hide();
    return;
  }
  Dialogs::MsgBox(empty->message, Msg::Exclamation);
  // After the message, the focus goes to the first empty box that was found.
  BoxOf(empty->reg)->setFocus();
}

// --- View --------------------------------------------------------------------------

void FrmViscRef::ClearBoxes() {
  TxtRefTemp->clear();
  for (QLineEdit* box : TxtTemp) box->clear();
  for (QLineEdit* box : TxtViscPoint) box->clear();
}

// The whole window is disabled for the duration of a read.
void FrmViscRef::SetReading(bool reading) { setEnabled(!reading); }

void FrmViscRef::ShowSlaveAndSerial(const QString& slave, const QString& serial) {
  LblSlave->setText(slave);
  // repaint draws at once rather than at the next event-loop pass.
  LblSlave->repaint();
  LblSerial->setText(serial);
  LblSerial->repaint();
}

void FrmViscRef::SelectSource(int32_t value) {
  const int index = CmbSource->findData(value);
  // A value that no entry carries leaves the current selection unchanged.
  if (index >= 0) CmbSource->SetListIndex(index);
}

void FrmViscRef::ShowBox(int16_t reg, const ShownNumber& number) {
  // A register that no box shows is ignored.
  if (QLineEdit* box = BoxOf(reg)) {
    ShowNumber(box, number);
    box->repaint();
  }
}
