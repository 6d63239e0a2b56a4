/*
 * Turns keys and finished texts of the number boxes into decisions. A key goes through
 * FloatEntryKey, or through a stricter rule wrapped by LettingNumberKeysIn so that keys which
 * would change the number still reach the text. At commit, CheckEntry tests the whole text with
 * CheckEntryText and the box's key rule. A refusal shows its message and gives the outcome; an
 * accepted text gives its parsed value.
 */
#include "configuration/FloatEntry.h"

#include "base/Conversions.h"
#include "base/VbNumber.h"
#include "platform/Dialogs.h"

// The 'e' is raised to 'E' before the test, so "+-.,E" covers both cases. QChar(8) is Backspace.
// For example, 'e' gives 'E' and 'x' gives a null QChar.
QChar FloatEntryKey(QChar key) {
  if (key == QLatin1Char('e')) key = QLatin1Char('E');
  if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8) || QStringLiteral("+-.,E").contains(key)) return key;
  return {};
}

bool ChangesNumberIfDropped(QChar key) { return QStringLiteral(".,eE-").contains(key); }

EntryKeyRule LettingNumberKeysIn(EntryKeyRule rule) {
  return [rule = std::move(rule)](QChar key) {
    const QChar passed = rule(key);
    // A key the rule passes keeps the rule's mapping, and a dropped key that changes no number
    // stays dropped. Only a dropped one of ".,eE-" goes in as typed, so "2,5" reaches the commit
    // and is refused there rather than becoming 25.
    if (!passed.isNull() || !ChangesNumberIfDropped(key)) return passed;
    return key;
  };
}

bool KeptToKeyRule(const QString& text, const EntryKeyRule& rule) {
  // An empty text passes, since no character can fail.
  for (QChar c : text)
    if (rule(c).isNull()) return false;
  return true;
}

ShownNumber ShownNumberOf(const QVariant& value, int16_t formatCode) {
  return {FormatNumberByCode(value, formatCode), ToDouble(value)};
}

EntryCheck CheckEntryText(const QString& text) {
  if (text.isEmpty()) return EntryCheck::Empty;
  if (!IsLocalNumeric(text)) return EntryCheck::NotANumber;
  // A number beyond what a double holds is out of range too, never 0.
  const std::optional<double> value = LocalNumberValue(text);
  // A numeric text that LocalNumberValue cannot turn into a value counts as out of range.
  if (!value || !FitsSingleRange(*value)) return EntryCheck::OutOfRange;
  return EntryCheck::Accepted;
}

EntryMessages ValueEntryMessages() {
  return {QStringLiteral("You must supply a value."), QStringLiteral("Value must be a valid float."),
          OutOfRangeMessage(QStringLiteral("Value"))};
}

CheckedEntry CheckEntry(const QString& text, const EntryMessages& messages, const EntryKeyRule& keyRule) {
  EntryCheck check = CheckEntryText(text);
  // An empty text skips the rule test so it keeps its own message. A text that parses but holds a
  // dropped character is refused as not a number.
  if (check != EntryCheck::Empty && keyRule && !KeptToKeyRule(text, keyRule)) check = EntryCheck::NotANumber;
  if (check == EntryCheck::Accepted) return {LocalNumberValue(text), EntryOutcome::Left};
  // A null empty message leaves an empty box silently, with no value, for the window's OK to deal
  // with.
  if (check == EntryCheck::Empty && messages.empty.isNull()) return {std::nullopt, EntryOutcome::Left};
  const bool empty = check == EntryCheck::Empty;
  const QString& message =
      empty ? messages.empty : check == EntryCheck::NotANumber ? messages.notValid : messages.outOfRange;
  // With titled false the title stays null; otherwise an empty box gets "General Error" and the
  // other two refusals get "Format Error".
  const QString title = !messages.titled ? QString()
                        : empty          ? QStringLiteral("General Error")
                                         : QStringLiteral("Format Error");
  Dialogs::MsgBox(message, Msg::OKOnly | Msg::Exclamation, title);
  // A box left empty, or with a number the register cannot hold, shows the
  // unit's value again: it never stands empty, or for a value the unit lacks.
  return {std::nullopt, check == EntryCheck::NotANumber ? EntryOutcome::Refused : EntryOutcome::Reverted};
}
