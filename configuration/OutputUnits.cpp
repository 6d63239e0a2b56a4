/*
 * Works out which units register an output variable uses and what its units label, list and range
 * texts show. UnitsRegisterFromOutputVariable maps the variable code, reading registers 6 and 403
 * for the cases that depend on them. OutputUnitsChoiceFor turns that code into a caption, the list
 * entries and a matching option value. ReadOutputUnitsView runs both and reads the range
 * registers.
 */
#include "configuration/OutputUnits.h"

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/SpecialFunction.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectionSequence.h"

namespace {

constexpr int16_t kQuadraticEquation = 6;
constexpr int16_t kRefViscositySourceRegister = 403;
constexpr int16_t kLineDynamicViscosity = 289;
constexpr int16_t kLineKinematicViscosity = 290;
constexpr int16_t kSpecialFunctionUnits = 8;
constexpr int16_t kViscosityUnits = 421;
constexpr int16_t kFirst4mARegister = 140;
constexpr int16_t kUserRangeLowRegister = 186;
constexpr int16_t kUserRangeHighRegister = 185;
constexpr int16_t kRangeFormatCode = 4;

// The range texts all use format code 4.
ShownNumber RangeText(int16_t reg) { return ShownNumberOf(gDatabase().GetValue(reg), kRangeFormatCode); }

// A register read compared with a value; an empty read compares unequal.
bool Holds(int16_t reg, int value) {
  const std::optional<double> v = ToDouble(gDatabase().GetValue(reg));
  return v && *v == value;
}

}  // namespace

int16_t UnitsRegisterFromOutputVariable(int16_t code) {
  // The flag is raised only around the slave lookup and cleared right after it, so it is always
  // left False.
  gAbortRequested = true;
  const int16_t slave = GetSelectedSlaveAddress();
  gAbortRequested = false;
  // Without a valid slave, no register is read and every code gives no units.
  if (slave < 1) return kNoUnits;
  switch (code) {
    case 0:
      return 3;
    case 1:
    case 8:
      return 4;
    case 2:
      return 5;
    case 3:
      // Code 3 has units only when the special function is a quadratic equation.
      return Holds(kSpecialFunctionTypeRegister, kQuadraticEquation) ? kSpecialFunctionUnits : kNoUnits;
    case 9:
      return kViscosityUnits;
    case 10:
      return kKinematicViscosityUnits;
    case 11:
      // Code 11 follows the referred-viscosity source: line dynamic viscosity gives viscosity
      // units, line kinematic gives cSt, and any other source gives none.
      if (Holds(kRefViscositySourceRegister, kLineDynamicViscosity)) return kViscosityUnits;
      if (Holds(kRefViscositySourceRegister, kLineKinematicViscosity)) return kKinematicViscosityUnits;
      return kNoUnits;
    default:
      return kNoUnits;
  }
}

OutputUnitsChoice OutputUnitsChoiceFor(int16_t unitsCode) {
  OutputUnitsChoice choice;
  if (unitsCode == kNoUnits) {
    choice.caption = QStringLiteral("(none)");
    return choice;
  }
  if (unitsCode == kKinematicViscosityUnits) {
    choice.caption = QStringLiteral("cSt");
    choice.items << choice.caption;
    return choice;
  }
  CDatabase& db = gDatabase();
  // The caption is the units register's current value formatted as text, and it is matched against
  // the option texts below.
  choice.caption = gTextManager().FormatValue(unitsCode, db.GetValue(unitsCode), QStringLiteral("TO"));
  for (int16_t optionIndex : db.ListApplicableOptionIndexes(unitsCode)) {
    const QString text = db.OptionStringFromIndex(unitsCode, optionIndex);
    choice.items << text;
    // Every match counts: with repeated texts the last one wins.
    if (text == choice.caption)
      choice.unitsValue = static_cast<int16_t>(db.OptionValueFromIndex(unitsCode, optionIndex));
  }
  return choice;
}

std::optional<OutputUnitsView> ReadOutputUnitsView(int16_t index, int16_t variableCode) {
  // Outputs 0 to 2 take their units and their 4 and 20 mA registers; output 3 takes only the user
  // range registers.
  if (index < 0 || index > 3) return std::nullopt;
  OutputUnitsView view;
  view.unitsRegister = UnitsRegisterFromOutputVariable(variableCode);
  if (index <= 2) {
    view.choice = OutputUnitsChoiceFor(view.unitsRegister);
    // Output 1, for example, reads registers 142 and 143.
    view.low = RangeText(static_cast<int16_t>(kFirst4mARegister + 2 * index));
    view.high = RangeText(static_cast<int16_t>(kFirst4mARegister + 2 * index + 1));
  } else {
    view.low = RangeText(kUserRangeLowRegister);
    view.high = RangeText(kUserRangeHighRegister);
  }
  return view;
}
