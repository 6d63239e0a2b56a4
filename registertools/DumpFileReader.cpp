/*
 * Reads the raw part of a register dump file. Open or OpenText hands the text to the line file,
 * and FindRawPart then reads up to and including the first line holding "RAW REGISTER DUMP" in
 * upper case. After that, Next passes each later line through ParseDumpLine until one is not a
 * comment. ParseDumpLine fills the caller's DumpRegisterLine one step at a time, so a line that
 * stops at an error keeps only the fields set before that point.
 */
#include "registertools/DumpFileReader.h"

namespace {

constexpr int16_t kHighestRegister = 511;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Blanks only: a TAB before the number is kept, so that line is a format error.
QString stripBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

// The register number of a run of digits; -1 above 511, whatever its length.
int16_t registerOfDigits(QStringView digits) {
  while (digits.size() > 1 && digits.front() == u'0') digits = digits.mid(1);
  if (digits.size() > 3) return -1;
  const int number = digits.toInt();
  return number <= kHighestRegister ? static_cast<int16_t>(number) : int16_t(-1);
}

}  // namespace

bool ParseDumpLine(const QString& strLine, DumpRegisterLine& line) {
  const QString text = stripBlanks(strLine);
  // A comment line returns false and leaves `line` untouched, so Next keeps reading.
  if (text.isEmpty() || text.startsWith(u'!')) return false;
  line.text = text;
  // Reset for each line, so a reused DumpRegisterLine carries no register or value from the line
  // before.
  line.reg = -1;
  line.valueText.clear();

  qsizetype digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  if (digits == 0) {
    line.status = DumpRegisterLine::Status::NoNumber;
    return true;
  }
  const int16_t reg = registerOfDigits(QStringView(text).left(digits));
  if (reg < 0) {
    line.status = DumpRegisterLine::Status::OutOfRange;
    return true;
  }
  line.reg = reg;

  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0) {
    line.status = DumpRegisterLine::Status::NoEquals;
    return true;
  }
  QString value = stripBlanks(text.mid(equals + 1));
  // The "(" is searched only in the text after the "=", so a bracket before the "=" does not cut
  // the value.
  const qsizetype bracket = value.indexOf(u'(');
  if (bracket >= 0) value = stripBlanks(value.left(bracket));
  // Compared after the bracket cut, so "<Reg read exception> (note)" is still a read exception.
  if (value.compare(u"<Reg read exception>", Qt::CaseInsensitive) == 0) {
    line.status = DumpRegisterLine::Status::ReadException;
    return true;
  }
  line.status = DumpRegisterLine::Status::Value;
  line.valueText = value;
  return true;
}

DumpFileReader::OpenResult DumpFileReader::Open(const QString& strFilespec) {
  if (!file_.Open(strFilespec)) return OpenResult::CannotOpen;
  return FindRawPart();
}

DumpFileReader::OpenResult DumpFileReader::OpenText(const QByteArray& text) {
  file_.SetText(text);
  return FindRawPart();
}

DumpFileReader::OpenResult DumpFileReader::FindRawPart() {
  while (!file_.AtEnd())
    if (file_.ReadLine().toUpper().contains(u"RAW REGISTER DUMP")) return OpenResult::Opened;
  return OpenResult::NoRawPart;
}

bool DumpFileReader::Next(DumpRegisterLine& line) {
  while (!file_.AtEnd()) {
    const QString text = file_.ReadLine();
    if (ParseDumpLine(text, line)) {
      // Set only for lines that are returned; comment lines passed over in the loop still advance
      // the file's count.
      line.lineNumber = file_.LineNumber();
      return true;
    }
  }
  return false;
}
