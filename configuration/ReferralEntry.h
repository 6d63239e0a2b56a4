#pragma once
// The number boxes of the referral editors: their key filters, the check and
// write of a completed entry, the focus-loss rule of gEntryHandled, and the
// texts that code puts into a box for the user to edit.
#include <QChar>
#include <QString>
#include <cstdint>

// Key filters for EntryFilter: the character to insert, or a null QChar to
// swallow the key. Backspace ('\b') always passes.
// Any number: digits, "+", "-", ".", ",", "E"; a typed "e" becomes "E".
QChar ReferralEntryKey(QChar key);
// A temperature: digits, "-", ".", ",".
QChar TemperatureEntryKey(QChar key);
// A density: digits, ".", ",".
QChar DensityEntryKey(QChar key);

enum class EntryCheck { Accepted, Empty, NotANumber };
// Whether a box's text may be written: not empty and a number in the
// locale's notation.
EntryCheck CheckEntryText(const QString& text);

// What the box says when its text is refused.
struct EntryMessages {
  QString empty;     // titled "General Error"
  QString notValid;  // titled "Format Error"
};

// Enter in a number box: a refused text shows its message (exclamation icon,
// OK only), sets gEntryHandled and writes nothing; an accepted one is written
// to the register as a double (IntlVal of the text), the write's result not
// examined. True when the text was accepted; the caller gives the focus back
// to the box after a refusal.
bool CommitEntry(const QString& text, const EntryMessages& messages, int16_t reg);

// The focus-loss rule of the number boxes: true (and the flag cleared) when
// the last Enter of a box was refused, so the loss commits nothing.
bool ConsumeEntryHandled();

// A number as a box shows it for editing: up to `significantDigits`
// significant digits, no leading blank, no zero before the decimal symbol
// (".43884"), and the decimal symbol of the user's settings, so that the box
// passes its own check untouched.
QString EditableNumberText(double value, int significantDigits);
