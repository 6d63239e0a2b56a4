/*
 * Reads the analogue outputs' live quantities and 4 mA and 20 mA range values into the global
 * output tables, one table set per index. Option values map to live registers through
 * kLiveQuantities. Negative codes stand for outputs held at a fixed current, and
 * FixedCurrentPercent turns them into gauge positions. The number of outputs depends on the unit
 * type and on register 11.
 */
#include "configuration/AnalogueOutputSetup.h"

#include <cmath>
#include <limits>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "platform/Cursor.h"

namespace {

constexpr int16_t kFirstVariableRegister = 10;
constexpr int16_t kSecondOutputVariable = 11;
constexpr int16_t kFirst4mARegister = 140;

struct TableRow {
  int optionValue;
  int16_t code;
  const char* name;
};
// Option value 7 is missing from the table, so it gives no quantity; -4, -12 and -20 are the fixed
// currents.
constexpr TableRow kLiveQuantities[] = {
    {0, 257, "Line density"},      {1, 258, "Ref density"},        {2, 259, "Temperature"},
    {3, 260, "Special function"},  {4, -4, "4 mA"},                {5, -12, "12 mA"},
    {6, -20, "20 mA"},             {8, 288, "Ref density 2"},      {9, 289, "Dynamic viscosity"},
    {10, 290, "Kinematic viscosity"}, {11, 291, "Ref viscosity"}, {12, 292, "CII"},
    {13, 293, "CCAI"},
};

}  // namespace

int AnalogueOutputCount() {
  if (!gConnectedUnit().IsVeltrix()) return 3;
  // A legacy unit always has three outputs and register 11 is not asked.
  return gDatabase().IsSupportedRegister(kSecondOutputVariable) ? 2 : 1;
}

namespace {

// A range value as single precision; none when empty or out of its range.
std::optional<float> ToSingle(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  // NaN, infinities and magnitudes above the float maximum give none: 1e39 is rejected, while 1e38
  // fits.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*v);
}

}  // namespace

std::optional<OutputQuantity> LiveQuantityFromOutputVariable(double optionValue) {
  for (const TableRow& row : kLiveQuantities)
    if (optionValue == row.optionValue) return OutputQuantity{row.code, QString::fromUtf8(row.name)};
  return std::nullopt;
}

std::optional<int16_t> FixedCurrentPercent(int16_t code) {
  switch (code) {
    case -20:
      return 100;
    case -12:
      return 50;
    case -4:
      return 0;
    default:
      return std::nullopt;
  }
}

void ReadAnalogueOutputSetup(int16_t index) {
  // An index outside 0 to 3 returns before the hourglass or gBusy are touched.
  if (index < 0 || index > 3) return;
  Cursor::SetHourglass();
  // A caller that holds gBusy (the board configuration command) keeps it to
  // its own end: the background passes stay off the line for the rest of it.
  BusyGuard busy;
  const int outputs = AnalogueOutputCount();
  // Output k reads variable register 10+k, then 140+2k for 4 mA and 141+2k for 20 mA; for k = 1
  // that is 11, 142 and 143.
  for (int k = 0; k < outputs; ++k) {
    CDatabase& db = gDatabase();
    // The option value is compared exactly as read.
    if (const std::optional<double> option = ToDouble(db.GetValue(static_cast<int16_t>(kFirstVariableRegister + k))))
      if (const std::optional<OutputQuantity> live = LiveQuantityFromOutputVariable(*option)) {
        gOutVariableRegister[index][k] = live->code;
        gOutVariableName[index][k] = live->name;
      }
    if (const std::optional<float> v = ToSingle(db.GetValue(static_cast<int16_t>(kFirst4mARegister + 2 * k))))
      gOut4mAValue[index][k] = *v;
    if (const std::optional<float> v = ToSingle(db.GetValue(static_cast<int16_t>(kFirst4mARegister + 2 * k + 1))))
      gOut20mAValue[index][k] = *v;
    // Checked only after all three reads of an output, and left set for the caller to clear.
    if (gAbortRequested) break;
  }
  // Runs on the stop path too, before BusyGuard releases gBusy at return.
  Cursor::SetDefault();
}
