/*
 * Implements the stateless conversions: locale-aware number tests and formatting, list fields,
 * six-bit packing, and the legacy hex, date and byte conversions. Number formatting runs through a
 * small pipeline: toChars renders with std::to_chars, trimDecimals, fixedForm and scientific shape
 * the digits around a ".", and withSymbol puts in the locale's decimal symbol last. The byte-order
 * conversions go through an eight-digit upper-case hex text and HexTextToDecimalText, so their
 * results carry its signed reading of eight-digit values.
 */
#include "base/Conversions.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "base/VbNumber.h"
#include "platform/Auxlib.h"
#include "platform/Profile.h"

bool FitsSingle(double value) {
  // Half a unit in the last place of FLT_MAX (2^104) above it rounds to infinity.
  static const double kLimit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
  // The test is strict because a value exactly at the limit is a tie, and FLT_MAX has an odd last
  // bit, so the tie rounds up to infinity.
  return std::isfinite(value) && std::fabs(value) < kLimit;
}

bool FitsSingleRange(double value) {
  // FLT_MIN is the smallest normal float, so subnormal sizes fail here although HeldBySingle
  // accepts them.
  return value == 0.0 || (FitsSingle(value) && std::fabs(value) >= static_cast<double>(FLT_MIN));
}

bool HeldBySingle(double value) {
  // A double below half the smallest subnormal converts to 0.0f and fails; 0 itself is accepted
  // before that test.
  return value == 0.0 || (FitsSingle(value) && static_cast<float>(value) != 0.0f);
}

QString OutOfRangeMessage(const QString& subject) {
  QString low = QStringLiteral("1.2E-38");
  QString high = QStringLiteral("3.4E+38");
  // The bounds are written with "." and then given the locale's symbol, so with "," they read
  // 1,2E-38 and 3,4E+38.
  low.replace(QLatin1Char('.'), GetDecimalSymbol());
  high.replace(QLatin1Char('.'), GetDecimalSymbol());
  return subject + QStringLiteral(" must be 0 or lie between ") + low + QStringLiteral(" and ") + high +
         QStringLiteral(" in size.");
}

QChar GetDecimalSymbol() {
  const QString value = Profile::GetWinIniCached("intl", "sDecimal", ".");
  // Only the first character decides: "," or ",." gives ","; anything else, the empty value
  // included, gives ".".
  if (value.startsWith(u',')) return u',';
  return u'.';
}

QString SwapDecimalSeparators(const QString& text) {
  QString result = text;
  if (GetDecimalSymbol() == u'.') {
    result.replace(u',', u'z');
    return result;
  }
  // One pass exchanges each character; two successive replace calls would turn both separators
  // into the same one.
  for (QChar& c : result) {
    if (c == u',')
      c = u'.';
    else if (c == u'.')
      c = u',';
  }
  return result;
}

bool IsLocalNumeric(const QString& text) {
  const QChar symbol = GetDecimalSymbol();
  QString copy = text;
  // The separator that is not the decimal symbol becomes "z", so it can never be read as a
  // grouping mark.
  copy.replace(symbol == u',' ? u'.' : u',', u'z');
  return IsNumberText(copy, symbol);
}

std::optional<double> LocalNumberValue(const QString& text) {
  if (!IsLocalNumeric(text)) return std::nullopt;
  QString point = text;
  // DecimalNumberValue reads only ".", so the locale's symbol is changed back first: "2,5" with
  // the symbol "," becomes "2.5".
  point.replace(GetDecimalSymbol(), u'.');
  return DecimalNumberValue(point);
}

namespace {

std::string toChars(double value, std::chars_format format, int precision) {
  // 512 characters hold the fixed form of any double (at most 309 integer digits) with the few
  // decimals a format code asks for; a failed conversion gives the empty text.
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

QString withSymbol(const std::string& text, QChar symbol) {
  QString result = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  result.replace(u'.', symbol);
  return result;
}

// Drops trailing zeros of the decimals ("#" digits) and makes sure the point
// is written.
void trimDecimals(std::string& mantissa) {
  const auto point = mantissa.find('.');
  if (point == std::string::npos) {
    // A whole mantissa such as "3" becomes "3.", so the point is always written.
    mantissa += '.';
    return;
  }
  while (mantissa.size() > point + 1 && mantissa.back() == '0') mantissa.pop_back();
}

// Pattern "0." followed by d "#".
std::string fixedForm(double value, int d) {
  std::string s = toChars(value, std::chars_format::fixed, d);
  trimDecimals(s);
  return s;
}

// Mantissa and exponent of the scientific form with d decimals; the exponent
// keeps its sign and at least two digits.
void scientific(double value, int d, std::string& mantissa, std::string& exponent) {
  const std::string s = toChars(value, std::chars_format::scientific, d);
  const auto e = s.find('e');
  mantissa = s.substr(0, e);
  // to_chars writes the exponent with its sign and at least two digits, as in 1.23e+04; the "+00"
  // fallback covers the empty text of a failed conversion.
  exponent = e == std::string::npos ? "+00" : s.substr(e + 1);
}

QString wholeNumber(double r) {
  // Zero is returned as "0" directly because to_chars writes a negative zero as "-0".
  if (r == 0.0) return QStringLiteral("0");
  const std::string s = toChars(r, std::chars_format::fixed, 0);
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QString FormatNumberByCode(double value, int16_t code) {
  if (!std::isfinite(value)) return {};
  if (code < 0) code = 0;
  // For example code 13 gives 3 decimals with switching to E notation, code 23 gives E notation
  // with 3 decimals.
  const int d = code % 10;
  const QChar symbol = GetDecimalSymbol();

  if (code >= 20) {
    std::string mantissa, exponent;
    // The magnitude is formatted and the sign written apart so positive values show "+": 1234.5 at
    // code 22 gives "+1.23E+03", and at code 20 "+1.E+03".
    scientific(std::fabs(value), d, mantissa, exponent);
    if (d == 0) mantissa += '.';
    return withSymbol((value < 0 ? "-" : "+") + mantissa + "E" + exponent, symbol);
  }

  const QString fixed = withSymbol(fixedForm(value, d), symbol);
  // The fixed text is read back; 2.9996 at code 3 gives "3." and so 3, which shows as the plain
  // whole number "3".
  const double r = Auxlib::IntlVal(fixed);
  if (r == std::trunc(r)) return wholeNumber(r);
  // Only values from 0 up to below 1 stop here and keep the fixed form at any code; a negative
  // fraction goes on to the magnitude test.
  if (std::floor(value) == 0.0) return fixed;
  const double magnitude = std::fabs(value);
  // For example 12345.6 at code 12 is not whole and above 1000, so it shows as "1.23E+04"; unlike
  // codes 20 and above, a positive value gets no "+".
  if ((magnitude > 1000.0 || magnitude < 0.001) && code >= 10) {
    std::string mantissa, exponent;
    scientific(value, d, mantissa, exponent);
    trimDecimals(mantissa);
    return withSymbol(mantissa + "E" + exponent, symbol);
  }
  return fixed;
}

QString FormatNumberByCode(const QVariant& value, int16_t code) {
  // A register that could not be read shows empty, never as a value.
  const bool empty = value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
  if (empty) return {};
  if (value.typeId() == QMetaType::Float) {
    // A single-precision value is the shortest decimal that names it: 998.2f
    // formats as 998.2, not as 998.200012 with six decimals.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value.toFloat());
    double number = 0;
    std::from_chars(buffer, written.ptr, number);
    return FormatNumberByCode(number, code);
  }
  const std::optional<double> number = ToDouble(value);
  return number ? FormatNumberByCode(*number, code) : QString();
}

QString NoListField() { return QString(QChar(0)); }

QString GetListField(const QString& list, int16_t index) {
  const QString none = NoListField();
  QString rest = list;
  QString field;
  int i = 0;
  // Walks the list field by field until the index is passed or the list runs out: "a\b" gives "b"
  // at index 1 and Chr(0) at index 2. A negative index never enters the loop and gives the empty
  // field; an empty list has one empty field at index 0.
  while (rest != none && i <= index) {
    const qsizetype slash = rest.indexOf(u'\\');
    if (slash >= 0) {
      field = rest.left(slash);
      rest = rest.mid(slash + 1);
    } else {
      field = rest;
      rest = none;
    }
    ++i;
  }
  return i <= index ? none : field;
}

namespace {
int sixBitCode(QChar c) {
  int code = c.unicode();
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code < ' ' || code > '_') code = ' ';
  // Codes 32 to 63 stay as they are and 64 to 95 drop by 64, all ending in 0 to 63: "A" packs as 1
  // and a blank as 32.
  return code > '?' ? code - 64 : code;
}

int byteOf(QChar c) { return c.unicode() > 0xFF ? '?' : c.unicode(); }
}  // namespace

QString PackASCII(const QString& text) {
  const qsizetype n = text.size();
  QString packed;
  // Three characters for each full group of four, plus one for each character left over.
  packed.reserve(3 * (n / 4) + n % 4);
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    const int c1 = sixBitCode(text[i]), c2 = sixBitCode(text[i + 1]);
    const int c3 = sixBitCode(text[i + 2]), c4 = sixBitCode(text[i + 3]);
    // Six bits of the first code and two of the second, then four and four, then two and six:
    // "ABCD" (codes 1, 2, 3, 4) packs as 4, 32 and 196.
    packed += QChar(c1 * 4 + c2 / 16);
    packed += QChar((c2 % 16) * 16 + c3 / 4);
    packed += QChar((c3 % 4) * 64 + c4);
  }
  for (; i < n; ++i) packed += QChar(sixBitCode(text[i]));
  return packed;
}

QString UnpackASCII(const QString& packed) {
  const qsizetype n = packed.size();
  // 4n/3 is never half-way between two whole numbers.
  QString text(static_cast<qsizetype>(std::lround(4.0 * static_cast<double>(n) / 3.0)), u' ');
  // Codes 0 to 31 return to 64 to 95, the reverse of sixBitCode, so 1 unpacks as "A".
  const auto character = [](int c) { return QChar(c < 32 ? c + 64 : c); };
  for (qsizetype g = 0; g + 3 <= n; g += 3) {
    const int b1 = byteOf(packed[g]), b2 = byteOf(packed[g + 1]), b3 = byteOf(packed[g + 2]);
    const qsizetype at = g / 3 * 4;
    text[at] = character(b1 / 4);
    text[at + 1] = character((b1 % 4) * 16 + b2 / 16);
    text[at + 2] = character((b2 % 16) * 4 + b3 / 64);
    text[at + 3] = character(b3 % 64);
  }
  return text;
}

int16_t HexByteValue(const QString& text) {
  if (text.size() > 2) return -1;
  int16_t value = 0;
  for (QChar c : text) {
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c.unicode() - u'0';
    if (c >= u'A' && c <= u'F') digit = c.unicode() - u'A' + 10;
    if (digit < 0) return -1;
    value = static_cast<int16_t>(value * 16 + digit);
  }
  return value;
}

QString HexTextToDecimalText(QString& text) {
  uint64_t value = 0;
  int significant = 0;
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - (u'a' - u'A'));
    int digit = -1;
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    if (u >= u'A' && u <= u'F') digit = u - u'A' + 10;
    // The caller's text itself is replaced by "INVALID" as well as returned.
    if (digit < 0) return text = QStringLiteral("INVALID");
    // Leading zeros are not counted, so "0000FFFF" has four significant digits; digits past the
    // eighth are still checked but not added, keeping the value within 32 bits.
    if (significant > 0 || digit > 0) ++significant;
    if (significant <= 8) value = value * 16 + static_cast<uint64_t>(digit);
  }
  if (significant > 8) return text = QStringLiteral("INVALID");
  // Up to four significant digits read unsigned ("FFFF" gives 65535); five to eight are read as
  // signed 32-bit, so "FFFFF" gives 1048575 and "FFFFFFFF" gives -1.
  if (significant <= 4)
    text = QString::number(value);
  else
    text = QString::number(static_cast<int32_t>(static_cast<uint32_t>(value)));
  return text;
}

int32_t ThreeBytesToDecimal(int32_t value) {
  // For example 0x0C051A (bytes 12, 5, 26) gives 120526.
  const int32_t b0 = value & 255;
  const int32_t b1 = (value & 65280) / 256;
  const int32_t b2 = (value & 16711680) / 65536;
  return b2 * 10000 + b1 * 100 + b0;
}

int32_t DecimalToThreeBytes(int32_t value) {
  // Each two-digit field is taken mod 100, so the digits above the sixth of a larger number are
  // dropped; 120526 gives 12 x 65536 + 5 x 256 + 26.
  return ((value / 10000) % 100) * 65536 + ((value / 100) % 100) * 256 + value % 100;
}

namespace {
QString hex8(int32_t value) {
  // The unsigned cast writes a negative value in two's complement, so -1 becomes FFFFFFFF.
  return QStringLiteral("%1").arg(static_cast<uint32_t>(value), 8, 16, QChar(u'0')).toUpper();
}
}  // namespace

void LongToByteString(int32_t value, QString& bytes) {
  const QString hex = hex8(value);
  bytes = QString(4, QChar(0));
  // Each pair of hex digits becomes one character of that code: 0x41424344 gives "ABCD".
  for (int i = 0; i < 4; ++i) bytes[i] = QChar(hex.mid(2 * i, 2).toUShort(nullptr, 16));
}

void ReverseByteOrder(int32_t& value) {
  const QString hex = hex8(value);
  QString reversed = hex.mid(6, 2) + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
  // The reversed text is read by HexTextToDecimalText, so 0x000000FF becomes FF000000 and then
  // -16777216.
  value = HexTextToDecimalText(reversed).toInt();
}

void ByteStringToLong(const QString& bytes, int32_t& value) {
  QString hex;
  // Each character becomes two lower-case hex digits, which HexTextToDecimalText accepts; fewer
  // than four characters give a smaller value, as "AB" gives 0x4142.
  for (QChar c : bytes.left(4)) hex += QStringLiteral("%1").arg(byteOf(c), 2, 16, QChar(u'0'));
  value = HexTextToDecimalText(hex).toInt();
}
