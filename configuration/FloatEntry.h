#pragma once
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The number boxes of the configuration and referral windows: a value typed
// into a box is written to the device when the user presses Enter in it or
// leaves it, once, and only when the user changed the box's text (the wiring
// is in FloatEntryBox.h).

// The key rule: a lower-case e becomes E; digits, "+", "-", ".", ",", "E" and
// Backspace pass; any other key is swallowed (a null QChar). Both separators
// pass whatever the locale: the commit decides.
QChar FloatEntryKey(QChar key);

enum class EntryCheck { Accepted, Empty, NotANumber, OutOfRange };
// Whether a box's text may be written: not empty, a number in the locale's
// notation, and one that a single-precision register holds (0, or a size
// from 1.2E-38 to 3.4E+38).
EntryCheck CheckEntryText(const QString& text);

// What a commit made of a box's entry.
enum class EntryOutcome {
  Written,   // the unit took it; the box's text is the unit's value from now on
  Refused,   // a message said why; the box keeps the text and takes the focus back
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
// The out-of-range message of the box whose entry is called `subject`
// ("Value", "K0", "Temperature").
QString OutOfRangeMessage(const QString& subject);
// The messages of the configuration windows' value boxes.
EntryMessages ValueEntryMessages();

// The check of a completed entry: a refused one shows its message and gives
// the outcome; an accepted one gives its number (IntlVal of the text).
struct CheckedEntry {
  std::optional<double> value;
  EntryOutcome refusal = EntryOutcome::Left;
};
CheckedEntry CheckEntry(const QString& text, const EntryMessages& messages);

// Format codes of the entries: ranges, pressures and alarm settings show at
// most four decimals, the special function's values at most six.
constexpr int16_t kRangeEntryFormat = 4;
constexpr int16_t kSpecialFunctionEntryFormat = 16;
