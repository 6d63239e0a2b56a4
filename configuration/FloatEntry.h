#pragma once
#include <QChar>
#include <QString>
#include <cstdint>

// The floating-point entry boxes of the configuration windows: a value typed
// into a box is written to the device when the user presses Enter in it, and
// again when the box loses the focus.

// The key rule: a lower-case e becomes E; digits, "+", "-", ".", ",", "E" and
// Backspace pass; any other key is swallowed (a null QChar). Both separators
// pass whatever the locale: the commit decides.
QChar FloatEntryKey(QChar key);

// The commit of an entry. An empty text is refused with "You must supply a
// value." ("General Error"), a text that is not a number in the locale's
// notation with "Value must be a valid float." ("Format Error"); either sets
// gEntryHandled, and the caller puts the focus back into the box. An accepted
// entry is re-formatted by `formatCode`, and the value read back from that
// text is the one to write, so the device gets the value as shown.
struct FloatEntry {
  bool accepted = false;
  QString text;  // the box's new text
  double value = 0;
};
FloatEntry AcceptFloatEntry(const QString& text, int16_t formatCode);

// Whether a box's focus loss commits its entry. Right after an entry error
// (gEntryHandled) it does not and clears the flag; otherwise it commits only
// what the user edited since code last filled the box.
bool FocusLossCommits(bool userEdited);

// Format codes of the entries: ranges, pressures and alarm settings show at
// most four decimals, the special function's values at most six.
constexpr int16_t kRangeEntryFormat = 4;
constexpr int16_t kSpecialFunctionEntryFormat = 16;
