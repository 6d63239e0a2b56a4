/*
 * Filters keys for the referral number boxes, checks a completed entry and writes it to its
 * register, and formats a number so that a box can edit it. Each key filter passes backspace and
 * digits, plus the punctuation that it lists.
 */
#include "configuration/ReferralEntry.h"

#include "base/Conversions.h"
#include "base/Services.h"
#include "device/CDatabase.h"

namespace {

constexpr QChar kBackspace(8);

QChar PassIf(QChar key, QLatin1String allowed) {
  // The allowed characters are searched as a QString. For example, TemperatureEntryKey('-') passes
  // the key, while DensityEntryKey('-') returns a null QChar.
  if (key == kBackspace || key.isDigit() || QString(allowed).contains(key)) return key;
  return {};
}

}  // namespace

QChar TemperatureEntryKey(QChar key) { return PassIf(key, QLatin1String("-.,")); }

QChar DensityEntryKey(QChar key) { return PassIf(key, QLatin1String(".,")); }

EntryOutcome CommitEntry(const QString& text, const EntryMessages& messages, int16_t reg, const EntryKeyRule& keyRule) {
  const CheckedEntry entry = CheckEntry(text, messages, keyRule);
  // A refused entry returns CheckEntry's own refusal unchanged, and the register is not touched.
  if (!entry.value) return entry.refusal;
  gDatabase().SetValue(reg, QVariant(*entry.value));
  return EntryOutcome::Written;
}

QString EditableNumberText(double value, int significantDigits) {
  // toUpper turns an exponent's 'e' into 'E'. Up to significantDigits digits survive; 0.438841
  // with 5 digits gives "0.43884".
  QString text = QString::number(value, 'g', significantDigits).toUpper();
  // The zero before the point is dropped: "0.43884" becomes ".43884" and "-0.5" becomes "-.5".
  // Removing index 1 keeps the minus sign.
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
  text.replace(QLatin1Char('.'), GetDecimalSymbol());
  return text;
}
