#pragma once
// The text of a register value in an entry box that the user may edit.
#include <QString>
#include <QVariant>

// The shortest decimal text that reads back as the same value (a
// single-precision value as single precision), without a leading blank, in
// the locale's decimal symbol, so that a box left as it was passes the
// locale's numeric test; an exponent is written "E" with its sign ("1.5E-05").
// The empty text for an empty (null) or non-numeric value.
QString EditableNumberText(const QVariant& value);
