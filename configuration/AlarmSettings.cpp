/*
 * Keeps the alarm coverage word of register 29 in gAlarmCoverage, and gAlarmCoverageRead says
 * whether it came from the unit. TakeAlarmCoverage must run after each read of register 29, before
 * any setter. Each coverage setter checks the flag, changes only its bits and writes the whole
 * word back. The user-range variable, low and high values are written straight to their registers.
 */
#include "configuration/AlarmSettings.h"

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "configuration/OptionEditing.h"
#include "configuration/OutputUnits.h"
#include "device/CDatabase.h"
#include "platform/Dialogs.h"

namespace {

// The slot of gOutputVariableCode and the output units that belongs to the user-defined range.
constexpr int16_t kUserRangeIndex = 3;

// Only a word read from this unit may be written back: one built from a
// failed read would switch the unit's other alarms off.
bool CoverageKnown() {
  if (gAlarmCoverageRead) return true;
  Dialogs::MsgBox(QStringLiteral("The alarm coverage could not be read from this unit, so it is not changed. "
                                 "Read the board configuration again."),
                  Msg::Exclamation | Msg::OKOnly, QStringLiteral("Data Error"));
  return false;
}

void WriteCoverage() {
  gDatabase().SetValue(kAlarmCoverageRegister, QVariant::fromValue<int16_t>(gAlarmCoverage));
}

// For example, word 0x1B with bits 0x8 cleared gives 0x13; with 0x4 set it stays 0x1F.
int16_t WithBits(int16_t word, int16_t bits, bool set) {
  return static_cast<int16_t>(set ? (word | bits) : (word & ~bits));
}

}  // namespace

void TakeAlarmCoverage(const QVariant& register29) {
  const std::optional<double> value = ToDouble(register29);
  gAlarmCoverageRead = value.has_value();
  // The value is truncated toward zero and keeps only its low 16 bits: 65535 becomes 0xFFFF, -1 as
  // int16. A failed read keeps the previous word but marks it as not read.
  if (value) gAlarmCoverage = static_cast<int16_t>(static_cast<int64_t>(*value) & 0xFFFF);
}

bool SetGeneralCoverage(bool covered) {
  if (!CoverageKnown()) return false;
  gAlarmCoverage = WithBits(gAlarmCoverage, kCoverageGeneral, covered);
  WriteCoverage();
  return true;
}

bool SetOutputCoverage(const std::array<bool, 3>& covered) {
  if (!CoverageKnown()) return false;
  // All three bits are cleared first and then rebuilt from the boxes, so the result does not
  // depend on which box was clicked.
  int16_t word = WithBits(gAlarmCoverage, kCoverageOutputs[0] | kCoverageOutputs[1] | kCoverageOutputs[2], false);
  for (int k = 0; k < 3; ++k) word = WithBits(word, kCoverageOutputs[k], covered[k]);
  gAlarmCoverage = word;
  WriteCoverage();
  return true;
}

UserRangeSwitch SwitchUserRange(bool ticked) {
  UserRangeSwitch result;
  if (!CoverageKnown()) {
    // Only a tick is refused. Clearing the box with an unread word writes nothing, and `written`
    // stays false.
    result.refused = ticked;
    return result;
  }
  if (ticked) {
    gAbortRequested = true;  // no message boxes from the read
    const bool available = !gDatabase().GetValue(kUserAlarmVariableRegister).isNull();
    gAbortRequested = false;
    if (available) {
      gAlarmCoverage = WithBits(gAlarmCoverage, kCoverageUserRange, true);
      result.rowEnabled = true;
    } else {
      Dialogs::MsgBox(QStringLiteral("Special range is not implemented in this (board) software version."),
                      Msg::Information | Msg::OKOnly, QStringLiteral("Information"));
      result.refused = true;
    }
  } else {
    gAlarmCoverage = WithBits(gAlarmCoverage, kCoverageUserRange, false);
  }
  // Also written after a refusal; the user-range bit then stays as it was.
  WriteCoverage();
  result.written = true;
  return result;
}

bool ChooseUserAlarmVariable(const QString& text) {
  const std::optional<int32_t> value =
      WriteChosenOption(kUserAlarmVariableRegister, kUserAlarmVariableRegister, text);
  if (!value) return false;
  // Option values are stored in slot 3 and the user range's units refreshed; gAbortRequested is
  // cleared afterwards.
  gOutputVariableCode[kUserRangeIndex] = static_cast<int16_t>(*value);
  RefreshOutputUnits(kUserRangeIndex);
  gAbortRequested = false;
  return true;
}

void WriteUserAlarmLow(double value) {
  const HourglassGuard hourglass;
  gDatabase().SetValue(kUserAlarmLowRegister, value);
}

void WriteUserAlarmHigh(double value) {
  const HourglassGuard hourglass;
  gDatabase().SetValue(kUserAlarmHighRegister, value);
}
