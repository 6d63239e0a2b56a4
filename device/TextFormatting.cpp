// Register values as display text by display type and format code, and typed
// text back into register values.
#include <QDate>
#include <QLocale>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "base/Conversions.h"
#include "base/DateText.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/BitPattern.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Auxlib.h"

namespace {

// A float format code never asks for more decimals than a number can carry.
constexpr int kMaxDecimals = 40;

bool IsIntegerType(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// Digits and decimal exponent of a finite non-zero number, rounded to the
// given significant digits: value = 0.d1d2d3... x 10^(exponent + 1).
struct Significant {
  std::string digits;
  int exponent = 0;
};

Significant SignificantDigits(double magnitude, int significant) {
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, significant - 1);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  Significant s;
  for (char c : text.substr(0, e))
    if (c != '.') s.digits += c;
  s.exponent = std::stoi(text.substr(e + 1));
  return s;
}

QString Symbol() { return QString(GetDecimalSymbol()); }

QString NonFiniteText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
}

// The plain text of a number: up to `significant` digits without trailing
// zeros, the locale's decimal symbol, and an exponent form ("1.5E+07",
// "1E-05") for magnitudes too large or too small to show plainly.
QString PlainText(double value, int significant, int exponentFrom) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0) return QStringLiteral("0");
  Significant s = SignificantDigits(std::fabs(value), significant);
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  const QString digits = QString::fromLatin1(s.digits.data(), static_cast<qsizetype>(s.digits.size()));
  const int e = s.exponent;
  if (e < -4 || e >= exponentFrom) {
    QString mantissa = digits.left(1);
    if (digits.size() > 1) mantissa += Symbol() + digits.mid(1);
    const QString exponent = QString::number(std::abs(e)).rightJustified(2, u'0');
    return sign + mantissa + QStringLiteral("E") + (e < 0 ? u'-' : u'+') + exponent;
  }
  if (e < 0) return sign + QStringLiteral("0") + Symbol() + QString(-e - 1, u'0') + digits;
  if (digits.size() <= e + 1) return sign + digits + QString(e + 1 - digits.size(), u'0');
  return sign + digits.left(e + 1) + Symbol() + digits.mid(e + 1);
}

// The fewest significant digits, 7 to 9, whose text reads back (as a double
// narrowed to single precision, the way a typed or loaded number is written)
// to the very same value: 7 digits alone lose up to five units in the last
// place of some values, 9 never do.
int RoundTripDigits(float value) {
  constexpr int kMostDigits = 9;
  for (int significant = 7; significant < kMostDigits; ++significant) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::scientific, significant - 1);
    double back = 0;
    std::from_chars(buffer, written.ptr, back);
    if (static_cast<float>(back) == value) return significant;
  }
  return kMostDigits;
}

// The platform's plain conversion of a dynamic value to text.
QString VariantText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  switch (value.metaType().id()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Float: {
      const float f = value.toFloat();
      if (f == 0 && std::signbit(f)) return QStringLiteral("-0");  // reads back as the same image
      // The exponent form starts where it does for 7 digits, whatever the digits shown.
      return PlainText(static_cast<double>(f), std::isfinite(f) ? RoundTripDigits(f) : 7, 7);
    }
    case QMetaType::Double: return PlainText(value.toDouble(), 15, 15);
    default: break;
  }
  if (IsIntegerType(value))
    return value.metaType().id() == QMetaType::ULongLong ? QString::number(value.toULongLong())
                                                          : QString::number(value.toLongLong());
  return value.toString();
}

std::optional<int32_t> Int32Of(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  return number ? ToInt32(*number) : std::nullopt;
}

// Decimal digits of |value| rounded half away from zero to n decimals: the
// integer digits (no leading zeros, empty for 0) and exactly n decimals.
struct Fixed {
  std::string integer;
  std::string decimals;
};

Fixed RoundToDecimals(double magnitude, int n) {
  char buffer[512];
  // Enough extra digits that the digit after the last kept one is exact.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, n + 30);
  std::string text(buffer, result.ptr);
  const auto point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1, static_cast<size_t>(n));
  const bool roundUp = text[point + 1 + static_cast<size_t>(n)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[static_cast<size_t>(i)];
  }
  Fixed f;
  f.integer = digits.substr(0, digits.size() - static_cast<size_t>(n));
  f.decimals = digits.substr(digits.size() - static_cast<size_t>(n));
  const auto firstNonZero = f.integer.find_first_not_of('0');
  f.integer = firstNonZero == std::string::npos ? std::string() : f.integer.substr(firstNonZero);
  return f;
}

// "0" then "#" decimals: at least one decimal, trailing zeros after it dropped.
std::string TrimDecimals(std::string decimals) {
  while (decimals.size() > 1 && decimals.back() == '0') decimals.pop_back();
  return decimals;
}

QString Latin(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// The pattern "#.0##" with n decimals ("#" alone for n <= 0).
QString FixedPattern(float value, int n) {
  const Fixed f = RoundToDecimals(std::fabs(static_cast<double>(value)), n);
  QString text = Latin(f.integer);
  if (n > 0) text += Symbol() + Latin(TrimDecimals(f.decimals));
  const bool zero = f.integer.empty() && f.decimals.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? QStringLiteral("-") : QString()) + text;
}

// The pattern "#.0##E+#0": one digit before the point, the exponent signed
// and without leading zeros.
QString ExponentPattern(float value, int n) {
  const double magnitude = std::fabs(static_cast<double>(value));
  const size_t keep = static_cast<size_t>(std::max(n, 0)) + 1;  // significant digits shown
  std::string digits(keep, '0');
  int exponent = 0;
  if (magnitude != 0) {
    // Extra digits so that the one after the last kept digit is exact.
    const Significant s = SignificantDigits(magnitude, static_cast<int>(keep) + 30);
    exponent = s.exponent;
    digits = s.digits.substr(0, keep);
    if (s.digits[keep] >= '5') {
      int i = static_cast<int>(keep) - 1;
      for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
      if (i < 0) {  // 9.99 rounded up to 10.0: one more power of ten
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[static_cast<size_t>(i)];
      }
    }
  }
  QString text = value < 0 && magnitude != 0 ? QStringLiteral("-") : QString();
  if (magnitude != 0) text += QChar(u'0' + (digits[0] - '0'));  // "#" shows no digit for 0
  if (n > 0) text += Symbol() + Latin(TrimDecimals(digits.substr(1)));
  return text + QStringLiteral("E") + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent));
}

// A date register holding 0 has no date. Built as a calendar date it would
// read "30 November 1999", a date that loads back as a value of its own; "0"
// loads back as 0.
const QString kNoDateText = QStringLiteral("0");

bool IsNoDateText(const QString& text) { return text.trimmed() == kNoDateText; }

QString DateText(const QDate& date) {
  return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

// A calendar date built the way a date builder rolls over: month 13 is
// January of the next year, day 0 the last day of the month before.
QDate RolledDate(int twoDigitYear, int month, int day) {
  const int year = WidenTwoDigitYear(twoDigitYear);
  const QDate first(year == 0 ? 1 : year, 1, 1);
  return first.addMonths(month - 1).addDays(day - 1);
}

QString BitMaskText(int16_t iModbusReg, uint32_t pattern, const QString& strFormat) {
  const bool oneLine = strFormat.size() == 2 && strFormat.back() == u'F';
  const bool textOnly = strFormat == QStringLiteral("TO");
  QString text = CTextManager::FormatAsHex(static_cast<int32_t>(pattern), 8);
  if (!oneLine) text.prepend(QStringLiteral("&H"));
  text += textOnly ? QStringLiteral(" ") : QStringLiteral(" (see list)");
  const QString separator = textOnly ? QString()
                            : oneLine ? QStringLiteral("   !      ")
                                      : QStringLiteral("\r\n!      ");
  const CDatabase& db = gDatabase();
  for (int16_t index : db.ListApplicableOptionIndexes(iModbusReg)) {
    const int32_t optionValue = db.OptionValueFromIndex(iModbusReg, index);
    if ((pattern & static_cast<uint32_t>(optionValue)) != 0)
      text += separator + db.OptionStringFromValue(iModbusReg, optionValue);
  }
  return text;
}

// Removes what the number text reader skips.
QString WithoutBlanks(const QString& text) {
  QString s = text;
  s.remove(u' ');
  s.remove(u'\t');
  s.remove(u'\n');
  return s;
}

bool IsHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Hexadecimal digits after "&H" (blanks skipped), or -1 without the prefix.
int HexDigitCount(const QString& text) {
  const QString s = WithoutBlanks(text);
  if (!s.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive)) return -1;
  int digits = 0;
  while (2 + digits < s.size() && IsHexDigit(s[2 + digits])) ++digits;
  return digits;
}

// A hexadecimal or bit-mask value as typed: "&H" with 1 to 8 digits is an
// unsigned bit pattern ("&HFFFF" is 65535, not -1); a decimal number up to
// 4294967295 is one too.
std::optional<uint32_t> BitPatternFromText(const QString& text) {
  const int digits = HexDigitCount(text);
  if (digits >= 1 && digits <= 8)
    return static_cast<uint32_t>(WithoutBlanks(text).mid(2, digits).toUInt(nullptr, 16));
  if (digits >= 0) return std::nullopt;  // no digits, or more than 32 bits
  return BitPatternOf(NumberTextValue(text));
}

bool FitsInt32(const QString& digits) {
  const std::optional<double> value = DecimalNumberValue(digits);
  return value && *value <= 2147483647.0 && *value >= -2147483648.0;
}

}  // namespace

QString CTextManager::FormatValue(int16_t iModbusReg, const QVariant& varValue, const QString& strFormat) const {
  if (!varValue.isValid() || varValue.isNull()) return QString();
  switch (gDatabase().GetDisplayType(iModbusReg)) {
    case kDisplayFloat:
      return FormatFloat(varValue, strFormat);
    case kDisplayDecimal: {
      const std::optional<int32_t> value = Int32Of(varValue);
      return value ? QString::number(*value) : VariantText(varValue);
    }
    case kDisplayHex: {
      const std::optional<uint32_t> pattern = BitPatternOf(varValue);
      return pattern ? QStringLiteral("&H") + FormatAsHex(static_cast<int32_t>(*pattern), 8) : VariantText(varValue);
    }
    case kDisplayText:
      return VariantText(varValue);
    case kDisplayPacked:
      return UnpackASCII(VariantText(varValue));
    case kDisplayDate: {
      const std::optional<int32_t> v = Int32Of(varValue);
      if (!v) return VariantText(varValue);
      if (*v == 0) return kNoDateText;
      const int32_t yy = *v % 100;
      const int32_t mm = ((*v - yy) / 100) % 100;
      const int32_t dd = (*v - yy - 100 * mm) / 10000;
      return DateText(RolledDate(yy, mm, dd));
    }
    case kDisplayDateBytes: {
      const std::optional<uint32_t> v = BitPatternOf(varValue);
      if (!v) return VariantText(varValue);
      if (*v == 0) return kNoDateText;
      return DateText(RolledDate(static_cast<int>(*v & 0xFF), static_cast<int>((*v >> 8) & 0xFF),
                                 static_cast<int>((*v >> 16) & 0xFF)));
    }
    case kDisplayOption: {
      const std::optional<int32_t> value = Int32Of(varValue);
      if (!value) return VariantText(varValue);
      const QString option = gDatabase().OptionStringFromValue(iModbusReg, *value);
      if (strFormat == QStringLiteral("TO")) return option;
      return QString::number(*value) + QStringLiteral(" (") + option + QStringLiteral(")");
    }
    case kDisplayBits: {
      const std::optional<uint32_t> pattern = BitPatternOf(varValue);
      return pattern ? BitMaskText(iModbusReg, *pattern, strFormat) : VariantText(varValue);
    }
    default:
      return VariantText(varValue);
  }
}

QString CTextManager::FormatFloat(const QVariant& varValue, const QString& strFormat) {
  if (strFormat.isEmpty()) return VariantText(varValue);
  const std::optional<double> number = ToDouble(varValue);
  if (!number) return VariantText(varValue);
  if (!std::isfinite(*number) || std::fabs(*number) > FLT_MAX) return NonFiniteText(*number);
  const double n = RoundHalfEven(NumberTextValue(strFormat.left(strFormat.size() - 1)));
  // A count of 0 or less gives the pattern "#" (no decimals), as 0 does.
  const int decimals = static_cast<int>(std::clamp(n, 0.0, static_cast<double>(kMaxDecimals)));
  const auto value = static_cast<float>(*number);
  if (strFormat.back() == u'E') return ExponentPattern(value, decimals);
  return FixedPattern(value, decimals);
}

QVariant CTextManager::InterpretValue(int16_t iModbusReg, const QString& strValue) const {
  const CDatabase& db = gDatabase();
  switch (db.GetDisplayType(iModbusReg)) {
    case kDisplayFloat:
      return Auxlib::IntlVal(strValue);
    case kDisplayDecimal:
      return NumberTextValue(strValue);
    case kDisplayHex:
    case kDisplayBits: {
      const std::optional<uint32_t> pattern = BitPatternFromText(strValue);
      if (!pattern) return QVariant();
      return static_cast<double>(static_cast<int32_t>(*pattern));
    }
    case kDisplayText:
      return strValue;
    case kDisplayPacked: {
      int length = 0;
      switch (db.GetCommsType(iModbusReg)) {
        case kCommsText8: length = 10; break;
        case kCommsText12: case kCommsText16: length = 16; break;
        case kCommsText24: length = 32; break;
        default: break;
      }
      return PackASCII(strValue.leftJustified(length, u' '));
    }
    case kDisplayDate:
    case kDisplayDateBytes: {
      if (IsNoDateText(strValue)) return QVariant::fromValue<int32_t>(0);
      const std::optional<QDate> date = DateFromText(strValue);
      if (!date) return QVariant();
      const int32_t yy = date->year() % 100;
      if (db.GetDisplayType(iModbusReg) == kDisplayDate)
        return QVariant::fromValue<int32_t>(date->day() * 10000 + date->month() * 100 + yy);
      return QVariant::fromValue<int32_t>(date->day() * 65536 + date->month() * 256 + yy);
    }
    case kDisplayOption:
      if (db.IsValidOptionString(iModbusReg, strValue)) {
        const std::optional<int32_t> value = ToInt32(NumberTextValue(strValue));
        return value ? QVariant::fromValue<int32_t>(*value) : QVariant();
      }
      return NumberTextValue(strValue);
    default:
      return strValue;
  }
}

bool CTextManager::IsValidDataFormat(int16_t iModbusReg, const QString& strValue) const {
  const CDatabase& db = gDatabase();
  if (!db.IsSupportedRegister(iModbusReg) || strValue.isEmpty()) return false;
  switch (db.GetDisplayType(iModbusReg)) {
    case kDisplayFloat: {
      // The characters alone would pass "1-2E"; the number must also be well
      // formed and fit a single-precision register.
      if (!TextIsNumeric(strValue, false) || !IsLocalNumeric(strValue)) return false;
      // Never 0 in place of a number too large or too small for the register.
      const std::optional<double> value = LocalNumberValue(strValue);
      return value && FitsSingleRange(*value);
    }
    case kDisplayDecimal:
      return TextIsNumeric(strValue, true) && FitsInt32(strValue);
    case kDisplayHex:
    case kDisplayBits:
      return TextIsHexNumeric(strValue) && BitPatternFromText(strValue).has_value();
    case kDisplayText:
    case kDisplayPacked:
      return true;
    case kDisplayDate:
    case kDisplayDateBytes: return TextIsValidDate(strValue) || IsNoDateText(strValue);
    case kDisplayOption: {
      if (db.IsValidOptionString(iModbusReg, strValue)) return true;
      if (!TextIsNumeric(strValue, true) || !FitsInt32(strValue)) return false;
      const std::optional<int32_t> value = ToInt32(NumberTextValue(strValue));
      return value && db.IsValidOptionValue(iModbusReg, *value);
    }
    default:
      return false;
  }
}

QString CTextManager::FormatAsHex(int32_t lNumber, int16_t iNumDigits) {
  return QString::number(static_cast<uint32_t>(lNumber), 16).toUpper().rightJustified(iNumDigits, u'0');
}

QString CTextManager::FormatStringOfBytes(std::span<const uint8_t> byBytes, int16_t iStartIndex, int16_t iNumBytes,
                                          bool bAsHex) {
  if (iStartIndex < 0 || iNumBytes < 1) return QString();
  if (static_cast<size_t>(iStartIndex) + static_cast<size_t>(iNumBytes) > byBytes.size()) return QString();
  QStringList parts;
  for (int i = iStartIndex; i < iStartIndex + iNumBytes; ++i) {
    const uint8_t b = byBytes[static_cast<size_t>(i)];
    parts << (bAsHex ? FormatAsHex(b, 2) : QString::number(b));
  }
  return parts.join(QStringLiteral(", "));
}

QString CTextManager::ExtractSWVersionFromString(const QString& strSWVerString) {
  const qsizetype p = strSWVerString.indexOf(u'.');
  if (p < 0) return QStringLiteral("999");
  const QString before = p > 0 ? QString(strSWVerString[p - 1]) : QString();
  return before + strSWVerString.mid(p + 1, 2);
}
