// The reader of the register database file "database.vdb".
#include <QFile>
#include <cmath>
#include <limits>
#include <optional>

#include "app/ErrorLog.h"
#include "app/Globals.h"
#include "app/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Dialogs.h"

namespace {

// Raised by any step of a line that cannot be interpreted; the line stores nothing.
struct LineError {};

const QString kInvalidExpression = QStringLiteral("Database error - found invalid boolean expression in line!");

QString TrimSpaces(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QChar(' ')) ++b;
  while (e > b && s[e - 1] == QChar(' ')) --e;
  return s.mid(b, e - b);
}

// The whole text as a number: optional blanks around it; "&H" hexadecimal or
// "&O" octal (an optional "&" suffix), or a decimal number with "." as the
// point and an optional exponent. Hexadecimal of one to four digits is a signed
// 16-bit value unless "&" follows, five to eight digits a signed 32-bit value.
// Anything else is no number.
std::optional<double> WholeTextNumber(const QString& text) {
  const QString s = TrimSpaces(text);
  if (s.isEmpty()) return std::nullopt;
  if (s.size() >= 2 && s[0] == QChar('&') && (s[1].toUpper() == QChar('H') || s[1].toUpper() == QChar('O'))) {
    const bool hex = s[1].toUpper() == QChar('H');
    QString digits = s.mid(2);
    bool suffix = false;
    if (digits.endsWith(QChar('&'))) {
      digits.chop(1);
      suffix = true;
    }
    if (digits.isEmpty()) return std::nullopt;
    uint64_t v = 0;
    const int base = hex ? 16 : 8;
    for (QChar c : digits) {
      const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
      if (d < 0 || d >= base) return std::nullopt;
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (hex && digits.size() <= 4 && !suffix) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  // Decimal: sign, digits, optional "." and decimals, optional exponent.
  qsizetype i = 0;
  if (s[i] == QChar('+') || s[i] == QChar('-')) ++i;
  qsizetype digits = 0;
  while (i < s.size() && s[i].isDigit()) ++i, ++digits;
  if (i < s.size() && s[i] == QChar('.')) {
    ++i;
    while (i < s.size() && s[i].isDigit()) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && s[i].toUpper() == QChar('E')) {
    ++i;
    if (i < s.size() && (s[i] == QChar('+') || s[i] == QChar('-'))) ++i;
    qsizetype expDigits = 0;
    while (i < s.size() && s[i].isDigit()) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  bool ok = false;
  const double d = s.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Rounds to the nearest integer, halves to even, and checks the range.
std::optional<int64_t> RoundInto(double value, int64_t low, int64_t high) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);
  if (r < static_cast<double>(low) || r > static_cast<double>(high)) return std::nullopt;
  return static_cast<int64_t>(r);
}

// Conversions of a field whose failure makes the line fail.
int16_t ToInt16(const QString& text) {
  const auto n = WholeTextNumber(text);
  const auto r = n ? RoundInto(*n, INT16_MIN, INT16_MAX) : std::nullopt;
  if (!r) throw LineError{};
  return static_cast<int16_t>(*r);
}

int32_t ToInt32(const QString& text) {
  const auto n = WholeTextNumber(text);
  const auto r = n ? RoundInto(*n, INT32_MIN, INT32_MAX) : std::nullopt;
  if (!r) throw LineError{};
  return static_cast<int32_t>(*r);
}

uint8_t ToByte(int value) {
  if (value < 0 || value > 255) throw LineError{};
  return static_cast<uint8_t>(value);
}

// A field in double quotes loses them; a lone double quote cannot be read.
QString QuotedText(const QString& field) {
  if (field.startsWith(QChar('"')) && field.endsWith(QChar('"'))) {
    if (field.size() < 2) throw LineError{};
    return field.mid(1, field.size() - 2);
  }
  return field;
}

// The simulated value field: a quoted text, "&H..&" and plain numbers as
// doubles, "n&" as a 32-bit integer, "n!" as a double.
QVariant SimulationValue(const QString& field) {
  if (field.startsWith(QChar('"')) && field.endsWith(QChar('"'))) return QuotedText(field);
  if (field.endsWith(QChar('&'))) {
    if (field.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive)) return NumberTextValue(field);
    return QVariant::fromValue<int32_t>(ToInt32(field.left(field.size() - 1)));
  }
  if (field.endsWith(QChar('!'))) return NumberTextValue(field.left(field.size() - 1));
  return NumberTextValue(field);
}
}  // namespace

bool CDatabase::ImportDatabase(const QString& strFilespec) {
  ResetDefinedConstants();
  QFile file(strFilespec);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(QStringLiteral("Unable to open ") + strFilespec + QStringLiteral(" for importing ") +
             QStringLiteral("database!"));
    return false;
  }
  // The file is in the single-byte code page the program writes everywhere.
  const QString text = QString::fromLatin1(file.readAll());
  file.close();

  bool allRead = true;
  qsizetype pos = 0;
  while (pos < text.size()) {
    // A line ends at a CR, which may be followed by an LF; an LF alone does not end it.
    qsizetype cr = text.indexOf(QChar('\r'), pos);
    QString line;
    if (cr < 0) {
      line = text.mid(pos);
      pos = text.size();
    } else {
      line = text.mid(pos, cr - pos);
      pos = cr + 1;
      if (pos < text.size() && text[pos] == QChar('\n')) ++pos;
    }
    qsizetype tabs = 0;
    while (tabs < line.size() && line[tabs] == QChar('\t')) ++tabs;
    line.remove(0, tabs);
    const QString trimmed = TrimSpaces(line);
    if (trimmed.isEmpty() || trimmed.startsWith(QChar('\''))) continue;
    try {
      ParseDatabaseLine(line);
    } catch (const LineError&) {
      LogError(QStringLiteral("Unable to interpret line: ") + line);
      allRead = false;
    }
  }
  return allRead;
}

void CDatabase::ParseDatabaseLine(const QString& strLine) {
  CTextManager& tm = gTextManager();
  QString rest = strLine;
  tm.RemoveTrailingComment(rest);
  const QString keyword = tm.NextWordFrom(rest);
  if (keyword == QStringLiteral("DEFINITION")) {
    ParseDefinition(rest);
  } else if (keyword == QStringLiteral("LOCATION")) {
    ParseLocation(rest);
  } else if (keyword == QStringLiteral("OPTION")) {
    ParseOption(rest);
  } else {
    throw LineError{};
  }
}

void CDatabase::ParseDefinition(QString& rest) {
  CTextManager& tm = gTextManager();
  const QString name = tm.NextWordFrom(rest);
  tm.NextWordFrom(rest);  // conventionally "="
  const int16_t value = ToInt16(tm.NextWordFrom(rest));
  AddDefinedConstant(name, value);
}

void CDatabase::ParseLocation(QString& rest) {
  CTextManager& tm = gTextManager();
  auto field = [&] { return tm.NextTokenFrom(rest, QStringLiteral(",")); };
  const int16_t reg = LookupDefinedConstant(field());
  const QString description = QuotedText(field());
  const uint8_t availability = ToByte(EvaluateAvailabilityExpression(field()));
  const uint8_t commsType = ToByte(LookupDefinedConstant(field()));
  const uint8_t displayType = ToByte(LookupDefinedConstant(field()));
  const uint8_t unitsType = ToByte(LookupDefinedConstant(field()));
  const uint8_t protection = ToByte(LookupDefinedConstant(field()));
  const bool alwaysReadOnly = LookupDefinedConstant(field()) != 0;
  const bool dynamicReadOnly = LookupDefinedConstant(field()) != 0;
  const QVariant simValue = SimulationValue(field());
  const QVariant simVariance = field();
  const QString version = field();
  const QVariant required = version.isEmpty() ? QVariant() : QVariant::fromValue<int16_t>(ToInt16(version));
  AddLocation(reg, description, availability, commsType, displayType, unitsType, protection,
              alwaysReadOnly, dynamicReadOnly, simValue, simVariance, required);
}

void CDatabase::ParseOption(QString& rest) {
  CTextManager& tm = gTextManager();
  auto field = [&] { return tm.NextTokenFrom(rest, QStringLiteral(",")); };
  const int16_t reg = LookupDefinedConstant(field());
  const auto value = RoundInto(NumberTextValue(field()), INT32_MIN, INT32_MAX);
  if (!value) throw LineError{};
  const QString description = QuotedText(field());
  const uint8_t availability = ToByte(EvaluateAvailabilityExpression(field()));
  AddOption(reg, static_cast<int32_t>(*value), description, availability);
}

void CDatabase::ResetDefinedConstants() {
  DefinitionCount_ = 0;
  DefinitionCapacity_ = 0;
  DefinitionNames_.clear();
  DefinitionValues_.clear();
  GrowDefinedConstants();
}

void CDatabase::GrowDefinedConstants() {
  DefinitionCapacity_ = static_cast<int16_t>(DefinitionCapacity_ + 10);
  DefinitionNames_.resize(static_cast<size_t>(DefinitionCapacity_));
  DefinitionValues_.resize(static_cast<size_t>(DefinitionCapacity_));
}

void CDatabase::AddDefinedConstant(const QString& strName, int16_t iValue) {
  // The table cannot hold more entries than a 16-bit count allows.
  if (DefinitionCount_ >= std::numeric_limits<int16_t>::max() - 10) throw LineError{};
  if (DefinitionCount_ == DefinitionCapacity_) GrowDefinedConstants();
  DefinitionNames_[static_cast<size_t>(DefinitionCount_)] = strName;
  DefinitionValues_[static_cast<size_t>(DefinitionCount_)] = iValue;
  ++DefinitionCount_;
}

int16_t CDatabase::LookupDefinedConstant(const QString& strName) {
  for (int i = 0; i < DefinitionCount_; ++i)
    if (DefinitionNames_[static_cast<size_t>(i)] == strName) return DefinitionValues_[static_cast<size_t>(i)];
  LogError(QStringLiteral("Defined constant name not found: ") + strName);
  return 0;
}

QString CDatabase::ExtractInnermostParentheses(QString& strExpression) {
  const qsizetype close = strExpression.indexOf(QChar(')'));
  if (close < 0 || strExpression.indexOf(QChar('(')) < 0) return {};
  const qsizetype open = strExpression.lastIndexOf(QChar('('), close);
  if (open < 0) throw LineError{};  // a ")" before the first "("
  const QString inner = strExpression.mid(open + 1, close - open - 1);
  strExpression = strExpression.left(open) + QChar('#') + strExpression.mid(close + 1);
  return inner;
}

int16_t CDatabase::EvaluateAvailabilityExpression(QString strExpression) {
  while (strExpression.contains(QChar('('))) {
    if (!strExpression.contains(QChar(')'))) throw LineError{};  // "(" never closed
    const QString inner = ExtractInnermostParentheses(strExpression);
    const int16_t value = EvaluateAvailabilityExpression(inner);
    strExpression.replace(strExpression.indexOf(QChar('#')), 1, QString::number(value));
  }

  CTextManager& tm = gTextManager();
  auto operand = [&](const QString& word) -> int16_t {
    if (WholeTextNumber(word)) return ToInt16(word);
    return LookupDefinedConstant(word);
  };

  QString first = tm.NextWordFrom(strExpression);
  if (first.compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0) Dialogs::MsgBox(kInvalidExpression, Msg::OKOnly);
  int16_t value = operand(first);
  while (!strExpression.isEmpty()) {
    const QString op = tm.NextWordFrom(strExpression).toUpper();
    if (op != QStringLiteral("AND") && op != QStringLiteral("OR")) {
      Dialogs::MsgBox(kInvalidExpression, Msg::OKOnly);
      break;
    }
    QString word = tm.NextWordFrom(strExpression);
    const bool negate = word.compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0;
    if (negate) word = tm.NextWordFrom(strExpression);
    int16_t v = operand(word);
    if (negate) v = static_cast<int16_t>(~v);
    value = static_cast<int16_t>(op == QStringLiteral("AND") ? (value & v) : (value | v));
  }
  return value;
}
