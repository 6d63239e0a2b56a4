#include "configuration/FloatEntry.h"

#include <cmath>
#include <limits>

#include "base/Conversions.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

QChar FloatEntryKey(QChar key) {
  if (key == QLatin1Char('e')) key = QLatin1Char('E');
  if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8) || QStringLiteral("+-.,E").contains(key)) return key;
  return {};
}

namespace {
bool FitsSinglePrecision(double value) {
  const double size = std::fabs(value);
  return value == 0 ||
         (size >= std::numeric_limits<float>::min() && size <= std::numeric_limits<float>::max());
}
}  // namespace

EntryCheck CheckEntryText(const QString& text) {
  if (text.isEmpty()) return EntryCheck::Empty;
  if (!IsLocalNumeric(text)) return EntryCheck::NotANumber;
  if (!FitsSinglePrecision(Auxlib::IntlVal(text))) return EntryCheck::OutOfRange;
  return EntryCheck::Accepted;
}

QString OutOfRangeMessage(const QString& subject) {
  QString low = QStringLiteral("1.2E-38");
  QString high = QStringLiteral("3.4E+38");
  low.replace(QLatin1Char('.'), GetDecimalSymbol());
  high.replace(QLatin1Char('.'), GetDecimalSymbol());
  return subject + QStringLiteral(" must be 0 or lie between ") + low + QStringLiteral(" and ") + high +
         QStringLiteral(" in size.");
}

EntryMessages ValueEntryMessages() {
  return {QStringLiteral("You must supply a value."), QStringLiteral("Value must be a valid float."),
          OutOfRangeMessage(QStringLiteral("Value"))};
}

CheckedEntry CheckEntry(const QString& text, const EntryMessages& messages) {
  const EntryCheck check = CheckEntryText(text);
  if (check == EntryCheck::Accepted) return {Auxlib::IntlVal(text), EntryOutcome::Left};
  if (check == EntryCheck::Empty && messages.empty.isNull()) return {std::nullopt, EntryOutcome::Left};
  const bool empty = check == EntryCheck::Empty;
  const QString& message =
      empty ? messages.empty : check == EntryCheck::NotANumber ? messages.notValid : messages.outOfRange;
  const QString title = !messages.titled ? QString()
                        : empty          ? QStringLiteral("General Error")
                                         : QStringLiteral("Format Error");
  Dialogs::MsgBox(message, Msg::OKOnly | Msg::Exclamation, title);
  return {std::nullopt, check == EntryCheck::OutOfRange ? EntryOutcome::Reverted : EntryOutcome::Refused};
}
