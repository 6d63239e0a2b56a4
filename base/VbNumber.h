#pragma once
// Number readings and conversions with the rules the program's texts and
// registers were written for: leading-number reading with "&H" and "&O"
// prefixes, locale-aware reading of dynamic values, rounding halves to even,
// and range checks instead of silent wrap-around.
#include <QChar>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <type_traits>

// Reads the leading number of a text; "." is always the decimal point.
// Blanks, TABs and line feeds anywhere in the text are skipped. "&H" reads
// hexadecimal and "&O" octal digits: up to four hexadecimal (six octal)
// digits give a signed 16-bit value, more give a signed 32-bit value, and a
// trailing "&" makes a short number 32-bit. Otherwise: optional sign,
// digits, optional "." with decimals, optional exponent "E" with optional
// sign and digits. Reading stops at the first character that cannot continue
// the number; a text without a leading number, and a number that no 32-bit
// integer (for "&H"/"&O") or double can hold, reads as 0.
double NumberTextValue(const QString& text);

// The leading decimal number of a text as NumberTextValue reads it ("." the
// decimal point, no "&H" or "&O"), but nullopt in place of the 0 it gives a
// number that no double holds: one too large, or one so small that it reads
// as 0 though it is not 0 ("1E-400"; "0E-400" is 0). A zero keeps its sign:
// "-0" is the -0 a single-precision register holds as a value of its own.
std::optional<double> DecimalNumberValue(const QString& text);

// True when the whole text (blanks allowed around it) is a number written
// with the given decimal symbol: optional sign, digits with at most one
// decimal symbol, optional exponent "E" with optional sign and digits.
bool IsNumberText(const QString& text, QChar decimalSymbol);

// Rounds to the nearest whole number, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). NaN and infinities stay as they are.
double RoundHalfEven(double value);

// Whole-number conversions that round halves to even; nullopt when the value
// is NaN or its rounded value does not fit the type.
std::optional<uint8_t> ToByte(double value);
std::optional<int16_t> ToInt16(double value);
std::optional<int32_t> ToInt32(double value);

// The number a dynamic value holds: numbers as they are, a Boolean as 0 or
// -1, a text read in the locale's notation (IntlVal) when it is a number in
// that notation. nullopt for a null, empty or non-numeric value, so an empty
// value is never taken for a number by accident.
std::optional<double> ToDouble(const QVariant& value);

// Integer arithmetic that reports overflow instead of wrapping.
template <typename T>
std::optional<T> CheckedAdd(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T result{};
  if (__builtin_add_overflow(a, b, &result)) return std::nullopt;
  return result;
}

template <typename T>
std::optional<T> CheckedSubtract(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T result{};
  if (__builtin_sub_overflow(a, b, &result)) return std::nullopt;
  return result;
}

template <typename T>
std::optional<T> CheckedMultiply(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T result{};
  if (__builtin_mul_overflow(a, b, &result)) return std::nullopt;
  return result;
}

// A dynamic value as the standard conversion to text writes it, in the
// locale's notation: whole numbers plainly, a single-precision value with up
// to 7 significant digits and a double with up to 15, no trailing zeros,
// "E+07" / "E-05" for very large or small magnitudes. A text stays as it is;
// a null value gives the empty text.
QString StandardNumberText(const QVariant& value);
