/*
 * Turns the special-function registers into what its window needs: the inputs that a type enables,
 * the quadratic's units caption and list, and the list entry matching the type register. Choices
 * of type, name and units are written through WriteChosenOption. Type and units choices then call
 * RefreshAllOutputUnits; a failed write skips that refresh.
 */
#include "configuration/SpecialFunction.h"

#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/BoardCfgEditing.h"
#include "configuration/OptionEditing.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

SpecialFunctionInputs InputsForType(int16_t fnType) {
  SpecialFunctionInputs inputs;
  // Types 1 and 2 enable the product densities; 3, 5 and 7 enable the water density; only
  // kQuadraticEquationType enables the quadratic inputs. Any other type enables none.
  inputs.productDensities = fnType == 1 || fnType == 2;
  inputs.waterDensity = fnType == 3 || fnType == 5 || fnType == 7;
  inputs.quadratic = fnType == kQuadraticEquationType;
  return inputs;
}

QuadraticUnits QuadraticUnitsFor(int16_t fnType) {
  QuadraticUnits units;
  if (fnType != kQuadraticEquationType) {
    units.caption = QStringLiteral("(none)");
    return units;
  }
  CDatabase& db = gDatabase();
  // The caption is register 8's current value formatted by the text manager, so it follows what
  // the unit holds now rather than the list.
  units.caption = gTextManager().FormatValue(kSpecialFunctionUnitsRegister,
                                             db.GetValue(kSpecialFunctionUnitsRegister), QStringLiteral("TO"));
  for (int16_t index : db.ListApplicableOptionIndexes(kSpecialFunctionUnitsRegister))
    units.items << db.OptionStringFromIndex(kSpecialFunctionUnitsRegister, index);
  return units;
}

std::optional<int> SpecialFunctionTypeEntry(const QVariant& register6) {
  // The register value goes through a double to a 32-bit integer; a failure at either step gives
  // no entry.
  const std::optional<double> read = ToDouble(register6);
  if (!read) return std::nullopt;
  const std::optional<int32_t> value = ToInt32(*read);
  if (!value) return std::nullopt;
  const CDatabase& db = gDatabase();
  std::optional<int> entry;
  const std::vector<int16_t> indexes = db.ListApplicableOptionIndexes(kSpecialFunctionTypeRegister);
  // There is no break, so a later match overrides an earlier one. The result is the position
  // within the applicable list, not the option index itself.
  for (size_t i = 0; i < indexes.size(); ++i)
    if (db.OptionValueFromIndex(kSpecialFunctionTypeRegister, indexes[i]) == *value) entry = static_cast<int>(i);
  return entry;
}

std::optional<int32_t> ChooseSpecialFunctionType(const QString& text) {
  const std::optional<int32_t> value =
      WriteChosenOption(kSpecialFunctionTypeRegister, kSpecialFunctionTypeRegister, text);
  if (!value) return std::nullopt;
  // The chosen value is kept as 16 bits before every output's units are refreshed.
  gSpecialFunctionType = static_cast<int16_t>(*value);
  RefreshAllOutputUnits();
  return value;
}

bool ChooseSpecialFunctionName(const QString& text) {
  // Register 7 is both the register written and the one whose options name the text.
  return WriteChosenOption(kSpecialFunctionNameRegister, kSpecialFunctionNameRegister, text).has_value();
}

bool ChooseSpecialFunctionUnits(const QString& text) {
  if (!WriteChosenOption(kSpecialFunctionUnitsRegister, kSpecialFunctionUnitsRegister, text)) return false;
  RefreshAllOutputUnits();
  return true;
}

// The write's result is not examined.
void WriteSpecialFunctionValue(int16_t reg, double value) { gDatabase().SetValue(reg, value); }
