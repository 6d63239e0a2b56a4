// Option lists of the register database and the lookups built on them.
#include <QComboBox>

#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

namespace {
// Shown for an option that exists but does not apply to the current unit, and for a type-5
// viscosity choice the code does not recognise.
const QString kNotApplicable = QStringLiteral("???");
// The index that stands for "no option applies"; callers use it like any other.
constexpr int16_t kNoApplicableOption = 999;
}  // namespace

// An unknown value (negative index) gives an empty string, which IsValidOptionValue reads as
// invalid. A known value that does not apply to this unit gives the marker instead.
QString CDatabase::OptionStringFromValue(int16_t iModbusReg, int32_t lOptionValue) const {
  const int16_t index = OptionIndexFromValue(iModbusReg, lOptionValue);
  if (index < 0) return QString();
  const RegisterOption* option = Option(iModbusReg, index);
  return AppliesToCurrentUnit(option->Availability) ? option->Description : kNotApplicable;
}

// Unlike the value lookup, an index with no option (such as kNoApplicableOption, 999) gives the
// marker rather than an empty string, as long as the register is in the map.
QString CDatabase::OptionStringFromIndex(int16_t iModbusReg, int16_t iOptionIndex) const {
  if (!InMap(iModbusReg)) return QString();
  const RegisterOption* option = Option(iModbusReg, iOptionIndex);
  if (!option || !AppliesToCurrentUnit(option->Availability)) return kNotApplicable;
  return option->Description;
}

int16_t CDatabase::OptionIndexFromString(int16_t iModbusReg, const QString& strOption) const {
  const RegisterOptionList* list = OptionList(iModbusReg);
  if (!list) return -1;
  // Searches from the end, so when two options share a description the higher index wins; the
  // result is -1 when there is no list or no match.
  for (int i = list->Count - 1; i >= 0; --i)
    if (list->Options[static_cast<size_t>(i)].Description == strOption) return static_cast<int16_t>(i);
  return -1;
}

int32_t CDatabase::OptionValueFromString(int16_t iModbusReg, const QString& strOption) const {
  const RegisterOption* option = Option(iModbusReg, OptionIndexFromString(iModbusReg, strOption));
  return option ? option->Value : -1;
}

std::vector<int16_t> CDatabase::ListApplicableOptionIndexes(int16_t iModbusReg) const {
  std::vector<int16_t> indexes;
  if (const RegisterOptionList* list = OptionList(iModbusReg)) {
    for (int16_t i = 0; i < list->Count; ++i)
      if (AppliesToCurrentUnit(list->Options[static_cast<size_t>(i)].Availability)) indexes.push_back(i);
  }
  // The result is never empty: a register with no applicable option, or with no option list,
  // yields the single index 999, which OptionStringFromIndex turns into the marker.
  if (indexes.empty()) indexes.push_back(kNoApplicableOption);
  return indexes;
}

int32_t CDatabase::OptionValueFromIndex(int16_t iModbusReg, int16_t iOptionIndex) const {
  // The result is -1 only for a register outside the map; a register in the map with no option at
  // that index gives 0.
  if (!InMap(iModbusReg)) return -1;
  const RegisterOption* option = Option(iModbusReg, iOptionIndex);
  return option ? option->Value : 0;
}

bool CDatabase::IsValidOptionValue(int16_t iModbusReg, int32_t lOptionValue) const {
  // Any value that has an option counts, even one that does not apply to this unit, because the
  // marker returned for it is not empty.
  return !OptionStringFromValue(iModbusReg, lOptionValue).isEmpty();
}

bool CDatabase::IsValidOptionString(int16_t iModbusReg, const QString& strOptionString) const {
  // Each applicable value is compared through the text manager's formatting, not through the raw
  // descriptions, so the check matches the text the user sees.
  for (int16_t index : ListApplicableOptionIndexes(iModbusReg)) {
    const int32_t value = OptionValueFromIndex(iModbusReg, index);
    if (gTextManager().FormatValue(iModbusReg, QVariant::fromValue<int32_t>(value), QString()) == strOptionString)
      return true;
  }
  return false;
}

QStringList CDatabase::OptionStrings(int16_t iModbusReg) const {
  // A register outside the map yields one empty entry, which FillOptionCombo leaves selected.
  if (!InMap(iModbusReg)) return {QString()};
  QStringList texts;
  for (int16_t index : ListApplicableOptionIndexes(iModbusReg)) texts << OptionStringFromIndex(iModbusReg, index);
  return texts;
}

void CDatabase::FillOptionCombo(QComboBox* cmbToFill, int16_t iModbusReg) const {
  if (!cmbToFill) return;
  cmbToFill->clear();
  cmbToFill->addItems(OptionStrings(iModbusReg));
  // A filled list selects nothing (Qt would select its first entry); the
  // one empty entry of a register outside the map stays selected.
  if (InMap(iModbusReg)) cmbToFill->setCurrentIndex(-1);
}

// Maps an analogue-output variable's option index to its live register; indexes 4 to 7 and any
// other unlisted index give -1.
int16_t CDatabase::RegisterFromAOUTVariable(int16_t iOptionIndex) {
  switch (iOptionIndex) {
    case 0: return 257;
    case 1: return 258;
    case 2: return 259;
    case 3: return 260;
    case 8: return 288;
    case 9: return 289;
    case 10: return 290;
    case 11: return 291;
    case 12: return 292;
    case 13: return 293;
    default: return -1;
  }
}

int16_t CDatabase::RegisterFromUserAlarmVariable(int16_t iOptionIndex) {
  switch (iOptionIndex) {
    case 0: return 257;
    case 1: return 258;
    case 2: return 259;
    case 5: return 260;
    default: return -1;
  }
}

namespace {
// The register that chooses the viscosity of units type 5: the dynamic
// viscosity (its live register 289), whose units register is 421, or the
// kinematic one (290), shown in fixed units.
constexpr int16_t kViscosityUnitsChoice = 403;
constexpr int32_t kDynamicChoice = 289;
constexpr int32_t kKinematicChoice = 290;
constexpr int16_t kDynamicViscosityUnits = 421;

// Empty when the stored value gives no number or ToInt32 rejects it.
std::optional<int32_t> AsOptionValue(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  return number ? ToInt32(*number) : std::nullopt;
}
}  // namespace

int16_t CDatabase::RegisterFromUnitsType(uint8_t byUnitsType) {
  switch (byUnitsType) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case 3: return 26;
    case 4: return kDynamicViscosityUnits;
    case 5:
      // Type 5 uses register 421 only while register 403 holds the dynamic choice 289; a kinematic
      // or unreadable choice gives -1. Type 255 also gives -1, and any unlisted type gives 0.
      return AsOptionValue(GetValue(kViscosityUnitsChoice)) == kDynamicChoice ? kDynamicViscosityUnits : int16_t(-1);
    case 255: return -1;
    default: return 0;
  }
}

QString CDatabase::UnitsStringFromType(uint8_t byUnitsType) {
  const auto optionTextOf = [this](int16_t reg) {
    const std::optional<int32_t> value = AsOptionValue(GetValue(reg));
    return value ? OptionStringFromValue(reg, *value) : QString();
  };
  // For types 0 to 4 the result is the current option text of the units register. For example,
  // type 3 reads register 26's value and looks up that value's description.
  if (byUnitsType <= 4) return optionTextOf(RegisterFromUnitsType(byUnitsType));
  if (byUnitsType == 5) {
    const std::optional<int32_t> choice = AsOptionValue(GetValue(kViscosityUnitsChoice));
    // A choice of 0 means no units; an unreadable choice matches none of these tests and ends at
    // the marker.
    if (choice == 0) return QStringLiteral("None");
    if (choice == kDynamicChoice) return optionTextOf(kDynamicViscosityUnits);
    if (choice == kKinematicChoice) return QStringLiteral("cSt");
    return kNotApplicable;
  }
  if (byUnitsType == 255) return QStringLiteral("None");
  return QString();
}
