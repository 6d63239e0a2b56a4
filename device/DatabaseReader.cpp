// The reader of the register database file "database.vdb".
#include <QFile>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/ErrorLog.h"
#include "base/VbNumber.h"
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
// 16-bit value unless "&" follows, longer ones a signed 32-bit value (as the
// number text reader; octal likewise up to six digits).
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
    if (digits.size() <= (hex ? 4 : 6) && !suffix && v <= 0xFFFF)
      return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
  }
  if (!IsNumberText(s, QChar('.'))) return std::nullopt;
  const double d = NumberTextValue(s);
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Conversions of a field whose failure makes the line fail.
int16_t FieldInt16(const QString& text) {
  const auto n = WholeTextNumber(text);
  const auto r = n ? ToInt16(*n) : std::nullopt;
  if (!r) throw LineError{};
  return *r;
}

int32_t FieldInt32(const QString& text) {
  const auto n = WholeTextNumber(text);
  const auto r = n ? ToInt32(*n) : std::nullopt;
  if (!r) throw LineError{};
  return *r;
}

uint8_t FieldByte(int16_t value) {
  const auto r = ToByte(value);
  if (!r) throw LineError{};
  return *r;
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
    return QVariant::fromValue<int32_t>(FieldInt32(field.left(field.size() - 1)));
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
  // The shipped map is some tens of kilobytes; a file far beyond any map is
  // not read into memory at all.
  if (file.size() > kMaxDatabaseFileBytes) {
    LogError(QStringLiteral("Database file too large: ") + strFilespec);
    return false;
  }
  // Read in pieces up to the limit: a file that reports no size (a pipe, a
  // device) cannot make the program read without end.
  QByteArray bytes;
  std::array<char, 65536> piece{};
  while (bytes.size() <= kMaxDatabaseFileBytes) {
    const qint64 n = file.read(piece.data(), static_cast<qint64>(piece.size()));
    if (n <= 0) break;
    bytes.append(piece.data(), static_cast<qsizetype>(n));
  }
  file.close();
  // The file is in the single-byte code page the program writes everywhere.
  const QString text = QString::fromLatin1(bytes);
  if (text.size() > kMaxDatabaseFileBytes) {
    LogError(QStringLiteral("Database file too large: ") + strFilespec);
    return false;
  }

  bool allRead = true;
  int registersStored = 0;
  qsizetype pos = 0;
  while (pos < text.size()) {
    // A line ends at CR LF, CR or LF, so a file saved by any editor reads the same.
    qsizetype end = pos;
    while (end < text.size() && text[end] != QChar('\r') && text[end] != QChar('\n')) ++end;
    QString line = text.mid(pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      const bool crlf = text[pos] == QChar('\r') && pos + 1 < text.size() && text[pos + 1] == QChar('\n');
      pos += crlf ? 2 : 1;
    }
    qsizetype tabs = 0;
    while (tabs < line.size() && line[tabs] == QChar('\t')) ++tabs;
    line.remove(0, tabs);
    const QString trimmed = TrimSpaces(line);
    if (trimmed.isEmpty() || trimmed.startsWith(QChar('\''))) continue;
    try {
      if (ParseDatabaseLine(line)) ++registersStored;
    } catch (const LineError&) {
      LogError(QStringLiteral("Unable to interpret line: ") + line);
      allRead = false;
    }
  }
  // A map without a single register would pass every connection off as
  // "no device responding".
  if (allRead && registersStored == 0) {
    LogError(QStringLiteral("No register defined in ") + strFilespec);
    return false;
  }
  return allRead;
}

bool CDatabase::ParseDatabaseLine(const QString& strLine) {
  QString rest = strLine;
  CTextManager::RemoveTrailingComment(rest);
  const QString keyword = CTextManager::NextWordFrom(rest);
  if (keyword == QStringLiteral("DEFINITION")) {
    ParseDefinition(rest);
    return false;
  }
  if (keyword == QStringLiteral("LOCATION")) return ParseLocation(rest);
  if (keyword == QStringLiteral("OPTION")) {
    ParseOption(rest);
    return false;
  }
  throw LineError{};
}

void CDatabase::ParseDefinition(QString& rest) {
  const QString name = CTextManager::NextWordFrom(rest);
  CTextManager::NextWordFrom(rest);  // conventionally "="
  const int16_t value = FieldInt16(CTextManager::NextWordFrom(rest));
  AddDefinedConstant(name, value);
}

bool CDatabase::ParseLocation(QString& rest) {
  auto field = [&] { return CTextManager::NextTokenFrom(rest, QStringLiteral(",")); };
  const int16_t reg = LookupDefinedConstant(field());
  const QString description = QuotedText(field());
  const uint8_t availability = FieldByte(EvaluateAvailabilityExpression(field()));
  const uint8_t commsType = FieldByte(LookupDefinedConstant(field()));
  const uint8_t displayType = FieldByte(LookupDefinedConstant(field()));
  const uint8_t unitsType = FieldByte(LookupDefinedConstant(field()));
  const uint8_t protection = FieldByte(LookupDefinedConstant(field()));
  const bool alwaysReadOnly = LookupDefinedConstant(field()) != 0;
  const bool dynamicReadOnly = LookupDefinedConstant(field()) != 0;
  const QVariant simValue = SimulationValue(field());
  const QVariant simVariance = field();
  const QString version = field();
  const QVariant required = version.isEmpty() ? QVariant() : QVariant::fromValue<int16_t>(FieldInt16(version));
  AddLocation(reg, description, availability, commsType, displayType, unitsType, protection,
              alwaysReadOnly, dynamicReadOnly, simValue, simVariance, required);
  return InMap(reg);
}

void CDatabase::ParseOption(QString& rest) {
  auto field = [&] { return CTextManager::NextTokenFrom(rest, QStringLiteral(",")); };
  const int16_t reg = LookupDefinedConstant(field());
  const auto value = ToInt32(NumberTextValue(field()));
  if (!value) throw LineError{};
  const QString description = QuotedText(field());
  const uint8_t availability = FieldByte(EvaluateAvailabilityExpression(field()));
  if (!AddOption(reg, static_cast<int32_t>(*value), description, availability)) throw LineError{};
}

void CDatabase::ResetDefinedConstants() {
  DefinitionCount_ = 0;
  DefinitionCapacity_ = 0;
  DefinitionNames_.clear();
  DefinitionValues_.clear();
  DefinitionIndex_.clear();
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
  // Lookups find the first entry of a name; later repeats are stored but never found.
  if (!DefinitionIndex_.contains(strName)) DefinitionIndex_.insert(strName, iValue);
  ++DefinitionCount_;
}

int16_t CDatabase::LookupDefinedConstant(const QString& strName) {
  const auto found = DefinitionIndex_.constFind(strName);
  if (found != DefinitionIndex_.constEnd()) return *found;
  LogError(QStringLiteral("Defined constant name not found: ") + strName);
  return 0;
}

int16_t CDatabase::EvaluateAvailabilityExpression(QString strExpression) {
  if (!strExpression.contains(QChar('('))) return EvaluateFlatExpression(strExpression);
  // Innermost pairs first, in the order their ")" appear: each pair's text is
  // evaluated once and its value takes the pair's place as one word. One pass,
  // however long the line or deep the nesting.
  const qsizetype lastOpen = strExpression.lastIndexOf(QChar('('));
  QString flat;
  flat.reserve(strExpression.size());
  std::vector<qsizetype> opened;
  for (qsizetype i = 0; i < strExpression.size(); ++i) {
    const QChar c = strExpression[i];
    if (c == QChar('(')) {
      opened.push_back(flat.size());
    } else if (c == QChar(')') && !opened.empty()) {
      const qsizetype from = opened.back();
      opened.pop_back();
      const int16_t value = EvaluateFlatExpression(flat.mid(from));
      flat.truncate(from);
      flat += QString::number(value);
    } else if (c == QChar(')') && i < lastOpen) {
      throw LineError{};  // a ")" before the "(" that would open it
    } else {
      // A ")" after every pair has closed is an ordinary character.
      flat += c;
    }
  }
  if (!opened.empty()) throw LineError{};  // "(" never closed
  return EvaluateFlatExpression(flat);
}

int16_t CDatabase::EvaluateFlatExpression(const QString& strExpression) {
  auto operand = [&](const QString& word) -> int16_t {
    if (WholeTextNumber(word)) return FieldInt16(word);
    return LookupDefinedConstant(word);
  };

  CTextManager::WordCursor words(strExpression);
  const QString first = words.Next();
  if (first.compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0) Dialogs::MsgBox(kInvalidExpression, Msg::OKOnly);
  int16_t value = operand(first);
  while (!words.AtEnd()) {
    const QString op = words.Next().toUpper();
    if (op != QStringLiteral("AND") && op != QStringLiteral("OR")) {
      Dialogs::MsgBox(kInvalidExpression, Msg::OKOnly);
      break;
    }
    QString word = words.Next();
    const bool negate = word.compare(QStringLiteral("NOT"), Qt::CaseInsensitive) == 0;
    if (negate) word = words.Next();
    int16_t v = operand(word);
    if (negate) v = static_cast<int16_t>(~v);
    value = static_cast<int16_t>(op == QStringLiteral("AND") ? (value & v) : (value | v));
  }
  return value;
}
