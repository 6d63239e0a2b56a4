#include "registertools/LoadValueCheck.h"

#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"

namespace {

constexpr int kMaxHexDigits = 8;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) { return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// An optional sign and decimal digits, nothing else.
bool IsWholeNumber(const QString& text) {
  const qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
  if (text.size() == first) return false;
  for (qsizetype i = first; i < text.size(); ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

// "&H" and 1 to 8 hexadecimal digits, nothing else.
bool IsHexNumber(const QString& text) {
  if (!text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) return false;
  const qsizetype digits = text.size() - 2;
  if (digits < 1 || digits > kMaxHexDigits) return false;
  for (qsizetype i = 2; i < text.size(); ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

bool InRange(const QString& wholeNumber, double low, double high) {
  const std::optional<double> value = DecimalNumberValue(wholeNumber);
  return value && *value >= low && *value <= high;
}

// The characters a register of the length holds: 8-bit text in 4 characters
// a register; six-bit packed text padded to 10, 16, 16 or 32 characters.
int TextCapacity(uint8_t displayType, uint8_t commsType) {
  if (displayType == kDisplayText) return 4 * CDatabase::RegistersPerValue(commsType);
  switch (commsType) {
    case kCommsText8: return 10;
    case kCommsText12:
    case kCommsText16: return 16;
    case kCommsText24: return 32;
    default: return -1;  // one register: no fixed length
  }
}

// Characters that the register's text form carries unchanged.
bool Carries(uint8_t displayType, QChar c) {
  if (displayType == kDisplayText) return c.unicode() <= 0xFF;
  const QChar upper = c.toUpper();
  return upper >= u' ' && upper <= u'_';
}

std::optional<QString> TextRefusal(uint8_t displayType, uint8_t commsType, const QString& text) {
  const int capacity = TextCapacity(displayType, commsType);
  bool carried = true;
  for (QChar c : text) carried = carried && Carries(displayType, c);
  if (carried && (capacity < 0 || text.size() <= capacity)) return std::nullopt;
  const QString what = displayType == kDisplayText ? QStringLiteral("a text") : QStringLiteral("a text of letters, digits and signs");
  return capacity < 0 ? what : what + QStringLiteral(" of at most %1 characters").arg(capacity);
}

}  // namespace

std::optional<QString> ValueTextRefusal(int16_t reg, const QString& valueText) {
  const CDatabase& db = gDatabase();
  const uint8_t type = db.GetDisplayType(reg);
  switch (type) {
    case kDisplayFloat: {
      // A number beyond a double, or one too small for the register, would
      // reach the unit as 0: it is refused like one too large. A subnormal
      // size is what a dump shows of a register holding one.
      if (IsNumberText(valueText, GetDecimalSymbol())) {
        const std::optional<double> value = LocalNumberValue(valueText);
        if (value && HeldBySingle(*value)) return std::nullopt;
      }
      return QStringLiteral("a number that a single-precision register can hold (0, or 1.4E-45 to 3.4E+38 in size)");
    }
    case kDisplayDecimal:
      if ((IsWholeNumber(valueText) && InRange(valueText, -2147483648.0, 2147483647.0)) || IsHexNumber(valueText))
        return std::nullopt;
      return QStringLiteral("a whole number from -2147483648 to 2147483647");
    case kDisplayOption:
      if (IsWholeNumber(valueText) && InRange(valueText, -2147483648.0, 2147483647.0)) return std::nullopt;
      return QStringLiteral("the whole number of one of its options");
    case kDisplayHex:
    case kDisplayBits:
      // A bit pattern: unsigned, or its signed reading.
      if (IsHexNumber(valueText) || (IsWholeNumber(valueText) && InRange(valueText, -2147483648.0, 4294967295.0)))
        return std::nullopt;
      return QStringLiteral("\"&H\" and 1 to 8 hexadecimal digits");
    case kDisplayText:
    case kDisplayPacked:
      return TextRefusal(type, db.GetCommsType(reg), valueText);
    case kDisplayDate:
    case kDisplayDateBytes:
      if (gTextManager().IsValidDataFormat(reg, valueText)) return std::nullopt;
      return QStringLiteral("a date");
    default:
      return std::nullopt;
  }
}
