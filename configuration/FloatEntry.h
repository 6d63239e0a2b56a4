#pragma once
#include <QChar>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/Conversions.h"

// The number boxes of the configuration and referral windows: a value typed
// into a box is written to the device when the user presses Enter in it or
// leaves it, once, and only when the user changed the box's text (the wiring
// is in FloatEntryBox.h).

// The key rule: a lower-case e becomes E; digits, "+", "-", ".", ",", "E" and
// Backspace pass; any other key is swallowed (a null QChar). Both separators
// pass whatever the locale: the commit decides.
QChar FloatEntryKey(QChar key);

// A box's key rule: the character to insert, or a null QChar to drop the key.
using EntryKeyRule = std::function<QChar(QChar)>;
// Keys whose loss would change the number typed: either decimal symbol, the
// exponent letter and the minus sign. A box whose rule drops one lets it in
// all the same (LettingNumberKeysIn) and refuses the text on commit
// (CheckEntry with the rule): "2,5" is refused, never written as 25.
bool ChangesNumberIfDropped(QChar key);
EntryKeyRule LettingNumberKeysIn(EntryKeyRule rule);
// Whether every character of the text passes the rule.
bool KeptToKeyRule(const QString& text, const EntryKeyRule& rule);

// A number as a box shows it, with the unit's value it stands for (none when
// the value could not be read). An entry is compared with the value, not with
// the text: a rounded text typed again is a change when the unit holds more.
struct ShownNumber {
  QString text;
  std::optional<double> value;
  friend bool operator==(const ShownNumber& shown, const QString& text) { return shown.text == text; }
};
// A value read from the unit, shown by format code (FormatNumberByCode).
ShownNumber ShownNumberOf(const QVariant& value, int16_t formatCode);

enum class EntryCheck { Accepted, Empty, NotANumber, OutOfRange };
// Whether a box's text may be written: not empty, a number in the locale's
// notation, and one that a single-precision register holds (0, or a size
// from 1.2E-38 to 3.4E+38).
EntryCheck CheckEntryText(const QString& text);

// What a commit made of a box's entry.
enum class EntryOutcome {
  Written,   // the unit took it; the box's text is the unit's value from now on
  Refused,   // a message said why; the box keeps the text and takes the focus back until it is left
  Reverted,  // a message said why; the box shows the unit's value again
  Left,      // nothing written and nothing said: an empty box waits for OK
};

// What a box says when its entry is refused, with the exclamation icon and
// an OK button: `empty` titled "General Error", the others "Format Error"
// (both the application's title when `titled` is false). A null `empty`
// leaves an empty box for OK to ask about.
struct EntryMessages {
  QString empty;
  QString notValid;
  QString outOfRange;
  bool titled = true;
};
// The messages of the configuration windows' value boxes.
EntryMessages ValueEntryMessages();

// The check of a completed entry: a refused one shows its message and gives
// the outcome; an accepted one gives its number (LocalNumberValue).
struct CheckedEntry {
  std::optional<double> value;
  EntryOutcome refusal = EntryOutcome::Left;
};
// With a key rule, a text holding a character the rule drops is refused as
// no valid number.
CheckedEntry CheckEntry(const QString& text, const EntryMessages& messages, const EntryKeyRule& keyRule = {});

// Format codes of the entries: ranges, pressures and alarm settings show at
// most four decimals, the special function's values at most six.
constexpr int16_t kRangeEntryFormat = 4;
constexpr int16_t kSpecialFunctionEntryFormat = 16;
