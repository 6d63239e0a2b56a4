#include "configuration/ReferralEntry.h"

#include "base/Conversions.h"
#include "base/Globals.h"
#include "device/CDatabase.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

namespace {

constexpr QChar kBackspace(8);

QChar PassIf(QChar key, QLatin1String allowed) {
  if (key == kBackspace || key.isDigit() || QString(allowed).contains(key)) return key;
  return {};
}

}  // namespace

QChar TemperatureEntryKey(QChar key) { return PassIf(key, QLatin1String("-.,")); }

QChar DensityEntryKey(QChar key) { return PassIf(key, QLatin1String(".,")); }

EntryCheck CheckEntryText(const QString& text) {
  if (text.isEmpty()) return EntryCheck::Empty;
  if (!IsLocalNumeric(text)) return EntryCheck::NotANumber;
  return EntryCheck::Accepted;
}

bool CommitEntry(const QString& text, const EntryMessages& messages, int16_t reg) {
  const EntryCheck check = CheckEntryText(text);
  if (check != EntryCheck::Accepted) {
    const bool empty = check == EntryCheck::Empty;
    Dialogs::MsgBox(empty ? messages.empty : messages.notValid, Msg::OKOnly | Msg::Exclamation,
                    empty ? QStringLiteral("General Error") : QStringLiteral("Format Error"));
    gEntryHandled = true;
    return false;
  }
  gDatabase().SetValue(reg, Auxlib::IntlVal(text));
  return true;
}

QString EditableNumberText(double value, int significantDigits) {
  QString text = QString::number(value, 'g', significantDigits).toUpper();
  if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
  else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
  text.replace(QLatin1Char('.'), GetDecimalSymbol());
  return text;
}
