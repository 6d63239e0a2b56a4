#pragma once
// Free-standing value conversions used by every window and by the text
// manager: the locale's decimal symbol and a numeric test that honours it,
// number formatting by format code, backslash-list fields, six-bit packed
// text, and the hexadecimal, three-byte-date and byte-order conversions of the
// comms manager's legacy operations. None keeps state or reports an error;
// the decimal symbol is read afresh at every call so a changed regional
// setting applies at once.
#include <QChar>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// "," or "." from WIN.INI [intl] sDecimal (its first character); "." for a
// missing or any other value.
QChar GetDecimalSymbol();

// Prepares locale text for a reader that knows only "." as decimal point:
// with the symbol "," the "," and "." are exchanged; with "." every "," becomes
// "z", so it can never pass as a thousands separator.
QString SwapDecimalSeparators(const QString& text);

// True when the text is a number in the locale's notation: blanks around it,
// optional sign, digits with at most one decimal symbol, optional exponent.
// A thousands separator never passes; the empty text is not numeric.
bool IsLocalNumeric(const QString& text);

// True when the number rounds to a finite single-precision value: the
// shortest text of the largest float (3.4028235E+38) reads back a little
// above FLT_MAX and still rounds to it.
bool FitsSingle(double value);

// True when a single-precision register holds the number as a number of its
// own size: 0, or a size from the smallest normal single-precision value
// (1.2E-38) to the largest (3.4E+38). Smaller sizes would reach the unit as 0
// or with most of their digits lost.
bool FitsSingleRange(double value);

// True when a single-precision register holds the number at all: 0, or a
// size that rounds to a single other than 0 and infinity, from the smallest
// subnormal (1.4E-45) up. A dump shows a register's value in this range, so a
// load takes it back as it was.
bool HeldBySingle(double value);

// What an entry box says of a number that FitsSingleRange refuses, the entry
// called `subject` ("Value", "K0", "Temperature"), in the locale's notation.
QString OutOfRangeMessage(const QString& subject);

// The number a text holds in the locale's notation (IsLocalNumeric), read
// exactly as far as a double goes; nullopt when the text is no such number
// or one that no double holds (DecimalNumberValue), never 0 in its place.
std::optional<double> LocalNumberValue(const QString& text);

// Display text of a value by format code: d = code mod 10 decimals; codes 0 to
// 9 fixed-point, 10 to 19 fixed-point switching to E notation for magnitudes
// above 1000 or below 0.001, 20 and above signed E notation with exactly d
// decimals. Values that round to a whole number show as plain whole numbers.
// Halves round to even. A negative code counts as 0.
QString FormatNumberByCode(double value, int16_t code);
// The same for a dynamic value. An empty (null) value, empty text, a
// non-numeric value, NaN and infinities give the empty text. A
// single-precision value formats as the shortest decimal that names it.
QString FormatNumberByCode(const QVariant& value, int16_t code);

// Fields of a "\"-separated list, numbered from 0; NoListField() when the list
// has no such field, the empty text for a negative index.
QString GetListField(const QString& list, int16_t index);
// Chr(0): the marker for "no such field".
QString NoListField();

// Six-bit packed text (HART packed-ASCII): four codes in three bytes, each byte
// a character with code 0 to 255. Characters are upper-cased; any character
// outside " " to "_" packs as a blank; the codes of an incomplete last group of
// four follow unpacked, one byte each.
QString PackASCII(const QString& text);
// The reverse: round(4n/3) characters for n bytes; an incomplete last group of
// one or two bytes is not decoded and its positions stay blank.
QString UnpackASCII(const QString& packed);

// Legacy conversions, kept for the comms manager's legacy operations.

// Value of one or two upper-case hexadecimal digits; 0 for the empty text; -1
// for anything else.
int16_t HexByteValue(const QString& text);

// Replaces a hexadecimal text (either case) by its decimal text and returns
// it: up to four significant digits unsigned, five to eight as 32-bit two's
// complement. A non-hexadecimal character, or more than eight significant
// digits, gives "INVALID".
QString HexTextToDecimalText(QString& text);

// Three bytes (day, month, two-digit year) to the number ddmmyy, and back.
int32_t ThreeBytesToDecimal(int32_t value);
int32_t DecimalToThreeBytes(int32_t value);

// The four bytes of a value, most significant first, as a four-character text.
void LongToByteString(int32_t value, QString& bytes);
// The value with its four bytes in reverse order.
void ReverseByteOrder(int32_t& value);
// The value of (up to) the first four characters of a byte text, the first
// most significant; characters above code 255 count as "?".
void ByteStringToLong(const QString& bytes, int32_t& value);
