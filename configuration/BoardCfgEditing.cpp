/*
 * Write the board configuration window's choices and values to the unit. An output variable or
 * units choice writes its register, refreshes the output units and reads table set 3 again with
 * ReadAnalogueOutputSetup. Each caller clears the gAbortRequested that this read may leave set.
 */
#include "configuration/BoardCfgEditing.h"

#include <QVariant>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "configuration/AnalogueOutputSetup.h"
#include "configuration/OptionEditing.h"
#include "configuration/OutputUnits.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

namespace {

constexpr int16_t kFirstRangeRegister = 140;
constexpr int16_t kConfigurationTableSet = 3;

}  // namespace

bool ChooseAveragingTime(const QString& text) {
  return WriteChosenOption(kAveragingTimeRegister, kAveragingTimeRegister, text).has_value();
}

// After the units are written, line pressure is read and formatted again so its box can be shown
// anew; none when the write fails.
std::optional<QString> ChoosePressureUnits(const QString& text) {
  if (!WriteChosenOption(kPressureUnitsRegister, kPressureUnitsRegister, text)) return std::nullopt;
  return gTextManager().FormatValue(kLinePressureRegister, gDatabase().GetValue(kLinePressureRegister), QString());
}

// Output k writes register kOutputVariableRegister + k, and only k from 0 to 2 is accepted.
bool ChooseOutputVariable(int16_t k, const QString& text) {
  if (k < 0 || k > 2) return false;
  const std::optional<int32_t> value =
      WriteChosenOption(kOutputVariableRegister, static_cast<int16_t>(kOutputVariableRegister + k), text);
  if (!value) return false;
  gOutputVariableCode[k] = static_cast<int16_t>(*value);
  RefreshOutputUnits(k);
  ReadAnalogueOutputSetup(kConfigurationTableSet);
  gAbortRequested = false;
  return true;
}

bool ChooseOutputUnits(int16_t k, const QString& text) {
  if (k < 0 || k > 2) return false;
  const int16_t unitsRegister = gOutputUnitsRegister[k];
  if (unitsRegister < 0) return false;  // no units, or the fixed "cSt"
  if (!WriteChosenOption(unitsRegister, unitsRegister, text)) return false;
  // All four table sets 0 to 3 get their units refreshed, not only output k.
  RefreshAllOutputUnits();
  ReadAnalogueOutputSetup(kConfigurationTableSet);
  gAbortRequested = false;
  return true;
}

void RefreshAllOutputUnits() {
  for (int16_t index = 0; index <= 3; ++index) RefreshOutputUnits(index);
}

void WriteOutputRange(int16_t k, bool at20mA, double value) {
  if (k < 0 || k > 2) return;
  const HourglassGuard hourglass;
  // The register is 140+2k, plus 1 for 20 mA, so k = 2 at 20 mA is register 145. Table set 3 takes
  // the value as single precision without a second read.
  gDatabase().SetValue(static_cast<int16_t>(kFirstRangeRegister + 2 * k + (at20mA ? 1 : 0)), value);
  (at20mA ? gOut20mAValue : gOut4mAValue)[kConfigurationTableSet][k] = static_cast<float>(value);
}

void WriteLinePressure(double value) {
  const HourglassGuard hourglass;
  gDatabase().SetValue(kLinePressureRegister, value);
}
