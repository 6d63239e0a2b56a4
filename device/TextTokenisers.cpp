// The tokenisers and text tests of CTextManager. They keep no state; the
// register database reader depends on their exact word and comment rules.
#include <algorithm>

#include "base/Conversions.h"
#include "base/DateText.h"
#include "device/CTextManager.h"

namespace {
// Removes leading and trailing blanks only; TABs and CRs are kept.
QString trimBlanks(const QString& text) {
  // Both ends move inward over spaces only, so an all-blank string comes back empty and "\t a "
  // gives "\t a".
  qsizetype start = 0, end = text.size();
  while (start < end && text[start] == u' ') ++start;
  while (end > start && text[end - 1] == u' ') --end;
  return text.mid(start, end - start);
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) {
  return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool isLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
}  // namespace

// The first LF splits the text and is dropped, but a CR before it stays at the end of the line.
// With no LF the whole text is the line and strText is left empty.
QString CTextManager::NextLineFrom(QString& strText) {
  const qsizetype p = strText.indexOf(u'\n');
  if (p < 0) {
    QString line = strText;
    strText.clear();
    return line;
  }
  QString line = strText.left(p);
  strText = strText.mid(p + 1);
  return line;
}

// A word ends at the first space or at an earlier TAB. If the line has no space at all, it is the
// word whole, TABs included. Example: "a\tb c" gives "a" and leaves "b c".
QString CTextManager::NextWordFrom(QString& strLine) {
  qsizetype p = strLine.indexOf(u' ');
  if (p < 0) {
    QString word = strLine;
    strLine.clear();
    return word;
  }
  const qsizetype tab = strLine.indexOf(u'\t');
  if (tab >= 0 && tab < p) p = tab;
  QString word = strLine.left(p);
  // Only the one separator is skipped; trimming then drops any further blanks, so "A   B" gives
  // "A" and then "B".
  strLine = trimBlanks(strLine.mid(p + 1));
  return word;
}

// Follows NextWordFrom's rules without copying the rest of the line: pos_ moves forward and end_
// moves back instead. tab_ holds the next TAB and is searched again only once pos_ has passed it;
// -1 stops further searches.
QString CTextManager::WordCursor::Next() {
  if (pos_ >= end_) return QString();
  // Past end_ lie only the blanks that an earlier step trimmed away.
  qsizetype p = text_.indexOf(u' ', pos_);
  if (p < 0 || p >= end_) {
    const QString word = text_.mid(pos_, end_ - pos_);
    pos_ = end_;
    return word;
  }
  if (tab_ != -1 && tab_ < pos_) {
    tab_ = text_.indexOf(u'\t', pos_);
    if (tab_ >= end_) tab_ = -1;
  }
  if (tab_ >= 0 && tab_ < p) p = tab_;
  const QString word = text_.mid(pos_, p - pos_);
  pos_ = p + 1;
  while (pos_ < end_ && text_[pos_] == u' ') ++pos_;
  while (end_ > pos_ && text_[end_ - 1] == u' ') --end_;
  return word;
}

// The token before the splitter is not trimmed, but a line without the splitter is. Example: "a =
// b" with "=" gives "a " and leaves "b".
QString CTextManager::NextTokenFrom(QString& rstrLine, const QString& strTokenSplitter) {
  // An empty splitter splits nothing.
  const qsizetype p = strTokenSplitter.isEmpty() ? -1 : rstrLine.indexOf(strTokenSplitter);
  if (p < 0) {
    QString token = trimBlanks(rstrLine);
    rstrLine.clear();
    return token;
  }
  QString token = rstrLine.left(p);
  rstrLine = trimBlanks(rstrLine.mid(p + 1));
  return token;
}

// Only a word that is exactly "'" starts the comment, so "x'" stays. The kept words are joined by
// single spaces, so blank runs and TABs between them become one space: "A  B ' note" gives "A B".
void CTextManager::RemoveTrailingComment(QString& rstrLine) {
  QString kept;
  WordCursor words(rstrLine);
  while (!words.AtEnd()) {
    const QString word = words.Next();
    if (word == u"'") break;
    kept += word + u' ';
  }
  rstrLine = trimBlanks(kept);
}

// Digits 0-9 only, with no sign; an empty string is not an integer.
bool CTextManager::IsInteger(const QString& strNumber) {
  return !strNumber.isEmpty() && std::all_of(strNumber.begin(), strNumber.end(), isDigit);
}

bool CTextManager::IsHexInteger(const QString& strNumber) {
  return !strNumber.isEmpty() && std::all_of(strNumber.begin(), strNumber.end(), isHexDigit);
}

// An empty string counts as numeric, and the order of signs, points and E is not checked: "+-E."
// passes when bIntegerOnly is false.
bool CTextManager::TextIsNumeric(const QString& strValue, bool bIntegerOnly) {
  const QString text = GetDecimalSymbol() == u',' ? SwapDecimalSeparators(strValue) : strValue;
  for (QChar c : text) {
    if (isDigit(c)) continue;
    const QChar u = c.toUpper();
    if (!bIntegerOnly && (u == u'+' || u == u'-' || u == u'.' || u == u'E')) continue;
    return false;
  }
  return true;
}

bool CTextManager::TextIsHexNumeric(const QString& strValue) {
  // Without an &H prefix only decimal digits pass. "&H" or "&H&" passes, since nothing is left to
  // test.
  if (!strValue.startsWith(u"&H", Qt::CaseInsensitive)) return TextIsNumeric(strValue, true);
  QString digits = strValue.mid(2);
  if (digits.endsWith(u'&')) digits.chop(1);
  return std::all_of(digits.begin(), digits.end(), isHexDigit);
}

bool CTextManager::TextIsValidDate(const QString& strValue) {
  return DateFromText(strValue).has_value();
}

// Any letter, digit, sign or the current decimal symbol is accepted. The first other character is
// passed back, and rcUnexpectedChar is left untouched when the result is true.
bool CTextManager::IsExpectedDecimalSymbol(const QString& strText, QChar& rcUnexpectedChar) {
  const QChar symbol = GetDecimalSymbol();
  for (QChar c : strText) {
    if (isLetter(c) || isDigit(c) || c == u'+' || c == u'-' || c == symbol) continue;
    rcUnexpectedChar = c;
    return false;
  }
  return true;
}

QString CTextManager::ConvertNumberingSystem(const QString& strText, QChar cForeignChar) {
  QString result = strText;
  // Every occurrence is replaced.
  result.replace(cForeignChar, GetDecimalSymbol());
  return result;
}
