/*
 * Carries the viscosity referral editor's register traffic behind the View interface.
 * SourceEntries parses the source register's built-in option list. Read clears the window, then
 * fills it from the unit with events suppressed and the window marked as reading. ChooseSource
 * writes the source, refreshes output units and reads again; UpdateValue checks and writes one
 * box, and FirstEmptyBox decides what OK reports missing.
 */
#include "configuration/ViscosityReferral.h"

#include "base/Conversions.h"
#include "base/EditableNumberText.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "configuration/OutputUnits.h"
#include "device/CDatabase.h"
#include "device/ConnectionSequence.h"
#include "device/StartupTables.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

namespace ViscosityReferral {

namespace {

constexpr int16_t kSerialNumberRegister = 203;

// The address lookup runs with gAbortRequested set, which the header gives as asking without
// message boxes. The flag is false afterwards whatever it held before.
int16_t QuietSlaveAddress() {
  gAbortRequested = true;
  const int16_t slave = GetSelectedSlaveAddress();
  gAbortRequested = false;
  return slave;
}

}  // namespace

std::vector<SourceEntry> SourceEntries() {
  std::vector<SourceEntry> entries;
  const int16_t index = gOptionListIndex[kSourceRegister];
  // An option list index outside the startup tables gives an empty source list.
  if (index < 0 || index >= kStartupTableSize) return entries;
  const QString& list = gOptionLists[static_cast<size_t>(index)];
  // Fields alternate value and text: odd fields are texts, each paired with the field before it.
  // For example, fields "1","A","2","B" give {A,1} and {B,2}; the loop stops at the first text
  // that is NoListField.
  for (int16_t field = 1;; field = static_cast<int16_t>(field + 2)) {
    const QString text = GetListField(list, field);
    if (text == NoListField()) break;
    // A value field that is not an integer gives 0.
    entries.push_back({text, GetListField(list, static_cast<int16_t>(field - 1)).toInt()});
  }
  return entries;
}

void Read(View& view) {
  const int16_t slave = QuietSlaveAddress();
  // The boxes are cleared before the address check, so a missing slave leaves them empty rather
  // than stale.
  view.ClearBoxes();
  if (slave < 1) return;
  view.SetReading(true);
  {
    const SuppressEventsGuard quiet;
    CDatabase& db = gDatabase();
    const QVariant serial = db.GetValue(kSerialNumberRegister);
    view.ShowSlaveAndSerial(QString::number(slave),
                            serial.isNull() ? QString() : QString::number(serial.toLongLong()));
    bool ok = false;
    const int32_t source = db.GetValue(kSourceRegister).toInt(&ok);
    // A source that does not convert to an integer leaves the list's selection as it was.
    if (ok) view.SelectSource(source);
    auto show = [&](int16_t reg) {
      const QVariant value = db.GetValue(reg);
      // Each box gets both its edit text and the parsed value, which is none when the register
      // could not be read as a number.
      view.ShowBox(reg, ShownNumber{EditableNumberText(value), ToDouble(value)});
    };
    show(kReferralTemperatureRegister);
    for (int i = 0; i < kPoints; ++i) show(TemperatureRegister(i));
    for (int i = 0; i < kPoints; ++i) show(ViscosityRegister(i));
  }
  view.SetReading(false);
}

void ChooseSource(std::optional<int32_t> value, View& view) {
  // Returns at once while gSuppressEvents holds kSuppressCodeChange: no write, no refresh and no
  // read.
  if (gSuppressEvents & kSuppressCodeChange) return;
  // With no entry selected, nothing is written, but the refresh and the read still run. The value
  // is stored as 16 bits.
  if (value) gDatabase().SetValue(kSourceRegister, QVariant::fromValue(static_cast<int16_t>(*value)));
  // All four outputs are refreshed, including output 3, the alarms window's user range.
  for (int16_t output = 0; output <= 3; ++output) RefreshOutputUnits(output);
  Read(view);
}

EntryOutcome UpdateValue(int16_t reg, const QString& text) {
  // An empty box waits for OK, which names what is missing.
  const EntryMessages messages{QString(), QStringLiteral("Value must be a valid float."),
                               OutOfRangeMessage(QStringLiteral("Value")), false};
  // An empty refusal message means a blank box is refused quietly, leaving OK to name it.
  const CheckedEntry entry = CheckEntry(text, messages);
  if (!entry.value) return entry.refusal;
  gDatabase().SetValue(reg, QVariant(*entry.value));
  return EntryOutcome::Written;
}

std::optional<EmptyBox> FirstEmptyBox(const std::function<QString(int16_t)>& textOf) {
  // The order fixes which message appears when several boxes are empty: temperatures first, then
  // viscosities, and the referral temperature last.
  for (int i = 0; i < kPoints; ++i)
    if (textOf(TemperatureRegister(i)).isEmpty())
      return EmptyBox{TemperatureRegister(i), QStringLiteral("You must enter a temperature point.")};
  for (int i = 0; i < kPoints; ++i)
    if (textOf(ViscosityRegister(i)).isEmpty())
      return EmptyBox{ViscosityRegister(i), QStringLiteral("You must enter a viscosity point.")};
  if (textOf(kReferralTemperatureRegister).isEmpty())
    return EmptyBox{kReferralTemperatureRegister, QStringLiteral("You must enter a referral temperature.")};
  return std::nullopt;
}

}  // namespace ViscosityReferral
