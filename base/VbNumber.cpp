#include "base/VbNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/Conversions.h"
#include "platform/Auxlib.h"

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexDigitValue(QChar c) {
  if (isAsciiDigit(c)) return c.unicode() - u'0';
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  return -1;
}

int octDigitValue(QChar c) { return (c >= u'0' && c <= u'7') ? c.unicode() - u'0' : -1; }

// The number after "&H" or "&O" (radix 16 or 8), starting at index i.
double radixValue(const QString& s, qsizetype i, int radix) {
  // "&HFFFF" reads -1 as four digits, while "&HFFFF&" reads 65535 and "&H10000" reads 65536. Six
  // octal digits can pass 16 bits, so "&O177777" is -1 and "&O200000" is 65536.
  const int shortDigits = radix == 16 ? 4 : 6;
  uint64_t value = 0;
  int digits = 0;
  bool tooLarge = false;
  for (; i < s.size(); ++i) {
    const int d = radix == 16 ? hexDigitValue(s[i]) : octDigitValue(s[i]);
    if (d < 0) break;
    ++digits;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    // Clamping at 2^32 keeps later digits from wrapping the 64-bit value, and any such number then
    // reads 0.
    if (value > 0xFFFFFFFFu) tooLarge = true, value = 0xFFFFFFFFu + 1;
  }
  // A prefix with no digits after it, as in "&H" or "&HZ", reads 0.
  if (digits == 0 || tooLarge) return 0.0;
  const bool longSuffix = i < s.size() && s[i] == u'&';
  if (!longSuffix && digits <= shortDigits && value <= 0xFFFFu)
    return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The leading decimal number of s (blanks already removed), a zero with its
// sign; nullopt for a number that no double holds (too large, or too small
// to tell from 0 though not 0). A text without a leading number reads as 0.
std::optional<double> decimalValue(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::string intPart, fracPart, expPart;
  while (i < n && isAsciiDigit(s[i])) intPart += static_cast<char>(s[i++].unicode());
  if (i < n && s[i] == u'.') {
    ++i;
    while (i < n && isAsciiDigit(s[i])) fracPart += static_cast<char>(s[i++].unicode());
  }
  // A lone sign or ".", as in "-" or "-.", reads 0.
  if (intPart.empty() && fracPart.empty()) return 0.0;
  if (i < n && (s[i] == u'E' || s[i] == u'e')) {
    qsizetype j = i + 1;
    std::string exp;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) exp += static_cast<char>(s[j++].unicode());
    bool expDigits = false;
    while (j < n && isAsciiDigit(s[j])) exp += static_cast<char>(s[j++].unicode()), expDigits = true;
    // An "E" without digits is not an exponent, so "1E+" reads 1.
    if (expDigits) expPart = exp;
  }
  // A locale-independent parse: the decimal point here is always ".".
  std::string normalised = (intPart.empty() ? "0" : intPart) + "." + (fracPart.empty() ? "0" : fracPart);
  if (!expPart.empty()) normalised += "e" + expPart;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  (void)end;
  // from_chars reports overflow and underflow as out of range. "1E400" and "1E-400" give nullopt,
  // while "0E-400" gives 0.
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  // The sign is applied last, so "-0" gives -0.0.
  return negative ? -value : value;
}

}  // namespace

double NumberTextValue(const QString& text) {
  QString s;
  s.reserve(text.size());
  // Only space, TAB and LF are dropped, so "1 000" reads 1000 while a CR ends the number.
  for (QChar c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') s += c;
  if (s.startsWith(u'&')) {
    if (s.size() < 2) return 0.0;
    const QChar prefix = s[1].toUpper();
    if (prefix == u'H') return radixValue(s, 2, 16);
    if (prefix == u'O') return radixValue(s, 2, 8);
    return 0.0;
  }
  // Val reads "-0" as 0.
  const double value = decimalValue(s).value_or(0.0);
  // -0.0 compares equal to 0.0, so both come back as +0. An out-of-range number reads 0 through
  // value_or.
  return value == 0.0 ? 0.0 : value;
}

std::optional<double> DecimalNumberValue(const QString& text) {
  QString s;
  s.reserve(text.size());
  for (QChar c : text)
    if (c != u' ' && c != u'\t' && c != u'\n') s += c;
  return decimalValue(s);
}

bool IsNumberText(const QString& text, QChar decimalSymbol) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool digits = false;
  while (i < n && isAsciiDigit(text[i])) ++i, digits = true;
  if (i < n && text[i] == decimalSymbol) {
    ++i;
    while (i < n && isAsciiDigit(text[i])) ++i, digits = true;
  }
  // Digits may stand on either side of the symbol: with "," as the symbol, "5," and ",5" pass and
  // a lone "," does not.
  if (!digits) return false;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    bool expDigits = false;
    while (i < n && isAsciiDigit(text[i])) ++i, expDigits = true;
    // Unlike decimalValue, this fails on a dangling exponent, so "1E" is not a number.
    if (!expDigits) return false;
  }
  while (i < n && text[i] == u' ') ++i;
  return i == n;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  // Exact halves go through v/2. 2.5 gives 2*round(1.25)=2, 3.5 gives 2*round(1.75)=4, and -2.5
  // gives 2*round(-1.25)=-2.
  if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
  return std::round(value);
}

namespace {
template <typename T>
std::optional<T> roundedTo(double value) {
  if (std::isnan(value)) return std::nullopt;
  const double r = RoundHalfEven(value);
  // The range check runs on the rounded value. ToByte(255.5) rounds to 256 and fails, while
  // ToByte(-0.4) rounds to -0 and gives 0.
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}
}  // namespace

std::optional<uint8_t> ToByte(double value) { return roundedTo<uint8_t>(value); }
std::optional<int16_t> ToInt16(double value) { return roundedTo<int16_t>(value); }
std::optional<int32_t> ToInt32(double value) { return roundedTo<int32_t>(value); }

std::optional<double> ToDouble(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Bool:
      // True reads -1 and false reads 0.
      return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
      return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar: {
      const QString text = value.toString();
      // The text must first be a whole number in the locale's notation, so "" and "12abc" give
      // nullopt instead of a leading-number reading.
      if (!IsNumberText(text, GetDecimalSymbol())) return std::nullopt;
      return Auxlib::IntlVal(text);
    }
    default:
      return std::nullopt;
  }
}

QString StandardNumberText(const QVariant& value) {
  const int type = value.metaType().id();
  if (type != QMetaType::Float && type != QMetaType::Double) return value.isNull() ? QString() : value.toString();
  // 'g' drops trailing zeros and switches to an exponent for small or large magnitudes, and
  // toUpper turns "1.5e-05" into "1.5E-05".
  QString text = QString::number(value.toDouble(), 'g', type == QMetaType::Float ? 7 : 15).toUpper();
  text.replace(QLatin1Char('.'), GetDecimalSymbol());
  return text;
}
