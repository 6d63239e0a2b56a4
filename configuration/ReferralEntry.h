#pragma once
// The number boxes of the referral editors: their key filters, the check and
// write of a completed entry with the box's own messages, and the texts that
// code puts into a box for the user to edit.
#include <QChar>
#include <QString>
#include <cstdint>

#include "configuration/FloatEntry.h"

// Key filters for EntryFilter beside FloatEntryKey (FloatEntry.h): the
// character to insert, or a null QChar to swallow the key. Backspace ('\b')
// always passes.
// A temperature: digits, "-", ".", ",".
QChar TemperatureEntryKey(QChar key);
// A density: digits, ".", ",".
QChar DensityEntryKey(QChar key);

// A completed entry in a referral box: a refused text shows its message
// (CheckEntry) and writes nothing; an accepted one is written to the
// register as a double (IntlVal of the text), the write's result not
// examined, and the box keeps the text as typed.
// A key rule refuses a text holding a character it drops (CheckEntry).
EntryOutcome CommitEntry(const QString& text, const EntryMessages& messages, int16_t reg,
                         const EntryKeyRule& keyRule = {});

// A number as a box shows it for editing: up to `significantDigits`
// significant digits, no leading blank, no zero before the decimal symbol
// (".43884"), and the decimal symbol of the user's settings, so that the box
// passes its own check untouched.
QString EditableNumberText(double value, int significantDigits);
