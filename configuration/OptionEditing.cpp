/*
 * Turns a chosen option text into its value by searching the register's applicable options in
 * order, and writes that value when one is found.
 */
#include "configuration/OptionEditing.h"

#include <QVariant>

#include "base/Services.h"
#include "device/CDatabase.h"

namespace {
// ListApplicableOptionIndexes' marker for "no option applies".
constexpr int16_t kNoApplicableOption = 999;
}  // namespace

std::optional<int32_t> ChosenOptionValue(int16_t searchReg, const QString& text) {
  const CDatabase& db = gDatabase();
  for (int16_t index : db.ListApplicableOptionIndexes(searchReg)) {
    if (index == kNoApplicableOption) return std::nullopt;
    if (db.OptionStringFromIndex(searchReg, index) == text) return db.OptionValueFromIndex(searchReg, index);
  }
  return std::nullopt;
}

std::optional<int32_t> WriteChosenOption(int16_t searchReg, int16_t writeReg, const QString& text) {
  const std::optional<int32_t> value = ChosenOptionValue(searchReg, text);
  // Writes nothing when no option matched.
  if (value) gDatabase().SetValue(writeReg, QVariant::fromValue<int32_t>(*value));
  return value;
}
