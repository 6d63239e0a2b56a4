// The live display window's choices: the quantity of a slot, the further
// device rows, the device whose outputs the gauges show and the graphed slot.
#include <QCoreApplication>
#include <cmath>

#include "base/Globals.h"
#include "configuration/AnalogueOutputSetup.h"
#include "device/ConnectionSequence.h"
#include "device/OptionLookups.h"
#include "live/LiveDisplay.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

namespace {

// The gauge row number shown in the selector, 1 to 3.
int SelectedGaugeRow(const QString& text) {
  // Text that is not a number from 1 to kLiveRows falls back to row 1; a fraction in range is
  // truncated, so "2.7" gives 2.
  const double n = Auxlib::IntlVal(text);
  return n >= 1 && n <= kLiveRows ? static_cast<int>(n) : 1;
}

}  // namespace

LiveDisplayForm::LiveDisplayForm() {
  // Only the first row's slots start with kClickHere; the slots of the further rows stay kNoSlot
  // until their row gets a valid device address.
  for (int s = 0; s < kLiveSlots; ++s) quantity[s] = s < kSlotsPerRow ? kClickHere : kNoSlot;
  // The panel spans from its left edge to the right edge of the last gauge, plus 8 twips.
  backPanelWidthTwips = LiveGaugeLayout::GaugeLeft(kGauges - 1) + LiveGaugeLayout::kGaugeWidth + 8 -
                        LiveGaugeLayout::kPanelLeft;
}

LiveDisplay::LiveDisplay(LiveDisplayHooks h) : hooks(std::move(h)) {}

// Methods that let window events through hold a copy of alive_, so after destruction they see
// false and return without touching members.
LiveDisplay::~LiveDisplay() { *alive_ = false; }

// Returns 0 for anything that is not a whole number within the slave address range; for example,
// "3.5" gives 0, and callers treat 0 as invalid.
int16_t RowAddress(const QString& text) {
  const double n = Auxlib::IntlVal(text);
  if (n != std::floor(n) || n < kFirstSlaveAddress || n > kLastSlaveAddress) return 0;
  return static_cast<int16_t>(n);
}

void LiveDisplay::Show() {
  if (hooks.Show) hooks.Show();
}

LiveLogSettings LiveDisplay::Settings() const { return hooks.LogSettings ? hooks.LogSettings() : LiveLogSettings{}; }

void LiveDisplay::UpdateState() {
  const bool hart = IsHARTBoardFitted(0, false);
  const int n = AnalogueOutputCount();
  form.analogueVisible[1] = form.gaugeVisible[1] = n >= 2;
  form.alarmVisible[1] = false;
  // The third output needs both a third analogue output and a fitted HART board.
  form.analogueVisible[2] = form.gaugeVisible[2] = n >= 3 && hart;
  form.analogueEnabled[2] = hart;
  form.alarmVisible[2] = false;
  using namespace LiveGaugeLayout;
  // The panel is narrowed to end just after gauge n-1, so with two outputs it stops 8 twips past
  // the second gauge.
  form.backPanelWidthTwips = kGaugeWidth + (GaugeLeft(n - 1) - kPanelLeft) + 8;
  form.quantities = LiveQuantityList();
  // No entry is chosen until QuantityClicked picks one for a slot.
  form.quantityIndex = -1;
}

void LiveDisplay::BlankQuantities() {
  for (int s = 0; s < kLiveSlots; ++s) {
    // Each slot of the further rows goes back to kNoSlot, so those rows stay closed until
    // SlaveBoxEnter reopens them.
    form.quantity[s] = s < kSlotsPerRow ? kClickHere : kNoSlot;
    form.value[s].clear();
    form.units[s].clear();
    gLiveRegister[s] = -1;
    gLiveUnitsRegister[s] = -1;
  }
  // Rows 1 and 2 name no device until the user opens them again.
  for (int row = 1; row < kLiveRows; ++row) {
    form.slave[row].clear();
    form.serial[row].clear();
    form.slaveBox[row - 1].clear();
  }
  form.graphs.clear();
  form.graphIndex = -1;
  // The gauges showed another unit's outputs: none is known until Start reads them.
  for (int row = 0; row < kLiveRows; ++row)
    for (int i = 0; i < kGauges; ++i) {
      gOutVariableRegister[row][i] = 0;
      gOutVariableName[row][i].clear();
      gOut4mAValue[row][i] = gOut20mAValue[row][i] = 0;
    }
  form.analogue.fill(QString());
  form.gaugePercent.fill(LiveDisplayForm::kNoNeedle);
  form.alarmVisible.fill(false);
}

void LiveDisplay::Load() {
  gSuppressEvents |= kSuppressLiveLoading;
  // Only the first row's slots get their unit captions back.
  for (int s = 0; s < kSlotsPerRow; ++s) form.units[s] = UnitsStringFromQuantity(gLiveUnitsRegister[s]);
  gSuppressEvents &= ~kSuppressLiveLoading;
}

void LiveDisplay::QuantityClicked(int slot) {
  // Clicks are ignored while Start is disabled.
  if (slot < 0 || slot >= kLiveSlots || !form.startEnabled) return;
  const int row = RowOfSlot(slot);
  if (form.slave[row].isEmpty()) {
    Dialogs::MsgBox(QStringLiteral("You must set the slave first."), Msg::Exclamation,
                    QStringLiteral("General Error"));
    // Row 0 has no slave box, so box index row-1 exists only for rows 1 and 2.
    if (row > 0 && hooks.FocusSlaveBox) hooks.FocusSlaveBox(row - 1);
    return;
  }
  form.quantitySlot = slot;
  form.quantityListVisible = true;
  // The first entry is preselected, then replaced by an entry named like the slot's caption; if
  // several match, the last one wins.
  form.quantityIndex = form.quantities.empty() ? -1 : 0;
  for (size_t i = 0; i < form.quantities.size(); ++i)
    if (form.quantities[i].name == form.quantity[slot]) form.quantityIndex = static_cast<int>(i);
}

void LiveDisplay::QuantityChosen(int index) {
  if (index < 0 || index >= static_cast<int>(form.quantities.size())) return;
  // quantitySlot is the slot set by the last QuantityClicked.
  const int s = form.quantitySlot;
  const LiveQuantity& q = form.quantities[index];
  form.quantityIndex = index;
  // Choosing kNoDisplay empties the slot, and RebuildGraphList then leaves it out.
  form.quantity[s] = q.name == kNoDisplay ? kNoSlot : q.name;
  gLiveRegister[s] = q.reg;
  gLiveUnitsRegister[s] = UnitsRegisterForQuantity(q.reg);
  form.units[s] = UnitsStringFromQuantity(gLiveUnitsRegister[s]);
  form.quantityListVisible = false;
  RebuildGraphList(false);
}

void LiveDisplay::RebuildGraphList(bool withClickHere) {
  // The choice is kept by its text, so after the rebuild "Unit 2 - X" is chosen again if that slot
  // still shows X; otherwise the first entry is chosen.
  const QString remembered =
      form.graphIndex >= 0 && form.graphIndex < static_cast<int>(form.graphs.size()) ? form.graphs[form.graphIndex].text
                                                                                     : QString();
  form.graphs.clear();
  form.graphIndex = -1;
  for (int s = 0; s < kLiveSlots; ++s) {
    const QString& caption = form.quantity[s];
    if (caption == kNoSlot || (!withClickHere && caption == kClickHere)) continue;
    const QString text = QStringLiteral("Unit %1 - %2").arg(RowOfSlot(s) + 1).arg(caption);
    if (text == remembered) form.graphIndex = static_cast<int>(form.graphs.size());
    form.graphs.push_back({text, static_cast<int16_t>(s)});
  }
  if (form.graphIndex < 0 && !form.graphs.empty()) form.graphIndex = 0;
  // With an empty list, gGraphSlot keeps its old slot.
  if (form.graphIndex >= 0) gGraphSlot = form.graphs[form.graphIndex].slot;
}

void LiveDisplay::SlaveBoxChanged(int box, const QString& text) {
  if (box < 0 || box > 1) return;
  form.slaveBox[box] = text;
  // The serial number read at Start belongs to the address it was read from.
  if (form.slave[box + 1] != text) form.serial[box + 1].clear();
  form.slave[box + 1] = text;
}

void LiveDisplay::SlaveBoxEnter(int box) {
  if (box < 0 || box > 1) return;
  const int row = box + 1;
  const QString& text = form.slave[row];
  if (text.isEmpty()) return;
  if (!RowAddress(text)) {
    Dialogs::MsgBox(QStringLiteral("Slave address ") + text + QStringLiteral(" is not in the list of responses!"),
                    Msg::Exclamation, QStringLiteral("WARNING!"));
    if (hooks.FocusSlaveBox) hooks.FocusSlaveBox(box);
    return;
  }
  for (int c = 0; c < kSlotsPerRow; ++c)
    if (form.quantity[row * kSlotsPerRow + c] != kNoSlot) return;
  for (int c = 0; c < kSlotsPerRow; ++c) {
    const int s = row * kSlotsPerRow + c;
    form.quantity[s] = kClickHere;
    gLiveRegister[s] = -1;
    gLiveUnitsRegister[s] = -1;
  }
  // true lists the new kClickHere slots as graph choices too.
  RebuildGraphList(true);
}

void LiveDisplay::SlaveBoxLostFocus(int box) {
  // When gEntryHandled is set, this loss of focus skips the address check once and clears the
  // flag.
  if (!gEntryHandled)
    SlaveBoxEnter(box);
  else
    gEntryHandled = false;
}

void LiveDisplay::SpinAnalogue(int step) {
  // Steps past kLiveRows wrap to 1, and steps below 1 wrap to kLiveRows.
  const auto wrap = [](int n) { return n > kLiveRows ? 1 : n < 1 ? kLiveRows : n; };
  int n = SelectedGaugeRow(form.selectAnalogue);
  bool found = false;
  // At most kLiveRows rows are tried; the search stops at the first row that names a device, which
  // may be the current row. If no row does, nothing changes.
  for (int tries = 0; tries < kLiveRows && !found; ++tries) {
    n = wrap(n + step);
    found = !form.slave[n - 1].isEmpty();
  }
  if (!found) return;
  form.selectAnalogue = QString::number(n);
  const bool hart = IsHARTBoardFitted(0, false);
  form.gaugeVisible[2] = hart;
  form.analogueEnabled[2] = hart;
  // The gauge captions come from the newly selected row's output names.
  for (int i = 0; i < kGauges; ++i) form.analogue[i] = gOutVariableName[n - 1][i];
}

void LiveDisplay::GraphChosen(int index) {
  if (index < 0 || index >= static_cast<int>(form.graphs.size())) return;
  form.graphIndex = index;
  gGraphSlot = form.graphs[index].slot;
  if (hooks.GraphCaptions) hooks.GraphCaptions(form.quantity[gGraphSlot], form.units[gGraphSlot]);
  if (hooks.RestartGraph) hooks.RestartGraph();
}

void LiveDisplay::BackgroundClicked() { form.quantityListVisible = false; }
