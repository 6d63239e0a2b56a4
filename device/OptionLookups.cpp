/*
 * Maps a register code through gOptionListIndex to one of gOptionLists, then reads that list's
 * value fields, which sit at every second field, until NoListField() marks the end. The position
 * lookups and the value lookup all go through this path. Units labels and combo-box selection sit
 * beside it.
 */
#include "device/OptionLookups.h"

#include <QComboBox>
#include <optional>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/StartupTables.h"
#include "platform/Auxlib.h"

namespace {

// The built-in list of a register, or nullptr. Codes of 4096 and more mark
// registers without a list of their own.
const QString* BuiltInList(int16_t iModbusReg) {
  if (iModbusReg < 0 || iModbusReg >= kStartupTableSize) return nullptr;
  const int16_t list = gOptionListIndex[static_cast<size_t>(iModbusReg)];
  // A list index outside 0..99 or outside the table means the register has no list of its own.
  if (list < 0 || list > 99 || list >= kStartupTableSize) return nullptr;
  return &gOptionLists[static_cast<size_t>(list)];
}

QString ValueField(const QString& list, int position) {
  if (position < 0 || position > INT16_MAX / 2) return NoListField();
  // Positions double into field indexes: position 3 reads field 6. Above INT16_MAX / 2 the doubled
  // index would overflow int16_t, so the end marker is returned instead.
  return GetListField(list, static_cast<int16_t>(2 * position));
}

}  // namespace

QString UnitsStringFromQuantity(int16_t iQuantity) {
  if (gSuppressEvents & kSuppressLiveLoading) return QString();
  QString result;
  if (iQuantity >= 0) {
    result = gTextManager().FormatValue(iQuantity, gDatabase().GetValue(iQuantity), QStringLiteral("TO"));
  } else if (iQuantity >= -16) {
    // -iQuantity picks entries 1..16; quantities below -16 leave the label empty.
    result = gFixedUnitsText[static_cast<size_t>(-iQuantity)];
  }
  if (result.compare(QStringLiteral("NONE"), Qt::CaseInsensitive) == 0) result = QStringLiteral(" ");
  return result;
}

int16_t OptionPositionFromValue(const QVariant& varValue, int16_t iModbusReg) {
  const QString* list = BuiltInList(iModbusReg);
  if (!list) return -1;
  const std::optional<double> value = ToDouble(varValue);
  if (!value) return -1;
  for (int16_t p = 0; p < INT16_MAX / 2; ++p) {
    const QString field = ValueField(*list, p);
    if (field == NoListField()) return -1;
    // Compared as numbers, so a field "8.0" matches a value of 8; the first match wins.
    if (Auxlib::IntlVal(field) == *value) return p;
  }
  return -1;
}

int32_t OptionPositionFromValueText(int16_t iModbusReg, const QString& strValueText) {
  const QString* list = BuiltInList(iModbusReg);
  if (!list) return -1;
  int32_t found = -1;
  for (int p = 0; p < INT16_MAX / 2; ++p) {
    const QString field = ValueField(*list, p);
    // No break on a match, so a later equal field replaces an earlier one.
    if (field == NoListField()) break;
    if (field == strValueText) found = p;
  }
  return found;
}

int32_t OptionValueFromPosition(int16_t iModbusReg, int16_t iPosition) {
  const QString* list = BuiltInList(iModbusReg);
  if (!list) return -1;
  const QString field = ValueField(*list, iPosition);
  if (field == NoListField()) return -1;
  const QString text = field.trimmed();
  const bool hex = text.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive);
  if (!hex && !IsNumberText(text, QChar(u'.'))) return -1;  // such as "8*"
  const std::optional<int32_t> value = ToInt32(NumberTextValue(text));
  // Text whose number does not fit int32_t gives -1 as well.
  return value.value_or(-1);
}

void SelectComboItemByText(QComboBox* cmb, const QString& strText, bool bKeepEvents) {
  if (!cmb) return;
  std::optional<SuppressEventsGuard> quiet;
  // The guard lives in the optional until return, so suppression covers setCurrentIndex.
  if (!bKeepEvents) quiet.emplace(kSuppressCodeChange);
  int index = 0;
  // Scanning from the end finds the last equal item; with none, index stays 0.
  for (int i = cmb->count() - 1; i >= 0; --i) {
    if (cmb->itemText(i) == strText) {
      index = i;
      break;
    }
  }
  if (cmb->count() > 0) cmb->setCurrentIndex(index);
}
