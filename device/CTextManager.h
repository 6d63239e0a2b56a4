#pragma once
#include <QChar>
#include <QString>

// The text service of the main program: turns register values into display
// text and back, and takes lines, words and tokens off texts.
class CTextManager {
 public:
  bool Init() { return true; }

  // Tokenisers: each takes the front of its argument away and returns it.

  // Up to the first line feed (a CR before it stays on the line); the whole
  // text when there is none.
  static QString NextLineFrom(QString& strText);
  // Up to the first blank, or up to a TAB that stands before the first blank;
  // the rest loses its surrounding blanks (TABs stay). A text without any
  // blank is one word, TABs included.
  static QString NextWordFrom(QString& strLine);
  // Up to the first splitter, not trimmed; the rest starts after the
  // splitter's first character and loses its surrounding blanks. Without a
  // splitter, the whole line without surrounding blanks.
  static QString NextTokenFrom(QString& rstrLine, const QString& strTokenSplitter);
  // Drops everything from a word that is exactly "'" on; kept words are joined
  // by single blanks.
  static void RemoveTrailingComment(QString& rstrLine);

  // Text tests.

  static bool IsInteger(const QString& strNumber);     // digits only, not empty
  static bool IsHexInteger(const QString& strNumber);  // hex digits only, not empty
  // Checks the characters only, not their order: digits, and with
  // bIntegerOnly false also "+", "-", "." and "E". The locale's decimal symbol
  // is the only separator that passes. The empty text passes.
  static bool TextIsNumeric(const QString& strValue, bool bIntegerOnly);
  // "&H" followed by hex digits (a last "&" ignored), or plain decimal digits.
  static bool TextIsHexNumeric(const QString& strValue);
  // True when the locale's date reading accepts the text.
  static bool TextIsValidDate(const QString& strValue);
  // False at the first character other than a letter, a digit, "+", "-" or the
  // locale's decimal symbol, which is handed back in rcUnexpectedChar.
  static bool IsExpectedDecimalSymbol(const QString& strText, QChar& rcUnexpectedChar);
  // Every cForeignChar replaced by the locale's decimal symbol.
  static QString ConvertNumberingSystem(const QString& strText, QChar cForeignChar);
};
