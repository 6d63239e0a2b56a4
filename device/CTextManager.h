#pragma once
#include <QChar>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class WholeFile;

// The text service of the main program: turns register values into display
// text and back, and takes lines, words and tokens off texts.
class CTextManager {
 public:
  CTextManager();
  ~CTextManager();
  CTextManager(const CTextManager&) = delete;
  CTextManager& operator=(const CTextManager&) = delete;

  // TAB cells, width 16, empty line, no file open. An open file is not closed.
  // (DumpWriter.cpp)
  bool Init();

  // === Value formatting and parsing (TextFormatting.cpp) ===
  // Format codes: "" the display type's default text; "nF" floats with at
  // least one and at most n decimals, bit masks on one line; "nE" floats in
  // exponent form; "TO" option texts alone.

  // The display text of a value of a register; "" for a null value. A date
  // register holding 0 (no date) shows "0", which InterpretValue reads back
  // as 0.
  QString FormatValue(int16_t iModbusReg, const QVariant& varValue, const QString& strFormat) const;
  // A number by format code; with the empty code its plain text.
  static QString FormatFloat(const QVariant& varValue, const QString& strFormat);
  // The value a typed or stored text stands for, ready for CDatabase::SetValue;
  // null when the text cannot be converted. Check it with IsValidDataFormat first.
  QVariant InterpretValue(int16_t iModbusReg, const QString& strValue) const;
  // Whether a typed text is acceptable for the register: supported register,
  // not empty, the display type's form, and a value that the register can hold.
  bool IsValidDataFormat(int16_t iModbusReg, const QString& strValue) const;
  // Upper-case hexadecimal (two's complement), "0"-filled to at least iNumDigits.
  static QString FormatAsHex(int32_t lNumber, int16_t iNumDigits);
  // Bytes iStartIndex.. as "B4, 36" or "180, 54"; "" when the range is not
  // inside the array.
  static QString FormatStringOfBytes(std::span<const uint8_t> byBytes, int16_t iStartIndex, int16_t iNumBytes,
                                     bool bAsHex);
  // "V1.08" gives "108": one character before the first point and up to two
  // after it; "999" without a point.
  static QString ExtractSWVersionFromString(const QString& strSWVerString);

  // === Register-dump writer (DumpWriter.cpp) ===
  // Lines end with CR LF and are written in a single-byte code page (Latin-1;
  // other characters become "?").
  void SetExcelFormat(bool bExcelFormat);
  void SetFixedColumnWidth(uint8_t byWidth);  // at least 1
  void ClearBuffer();
  // Starts the dump file. Its lines go to a new file beside it, which takes
  // the file's name only when it is closed whole (WholeFile): until then an
  // existing file of that name stays as it was. False, with nothing changed,
  // when the new file cannot be created.
  bool CreateRegDumpFile(const QString& strFilespec);
  // Ends the pending line with one empty cell and puts the file in place.
  // False when any part of the file could not be written (or no file was
  // open): then the file of that name is left as it was, so a truncated dump
  // never takes its place.
  bool CloseRegDumpFile();
  // True when a write to the open dump file has failed; later lines are not
  // written.
  bool WriteFailed() const { return bWriteFailed_; }
  bool IsFileOpen() const { return bFileOpen_; }

  // A value cell of the configuration summary: "???" when the register gives no value.
  void AddFormattedValueToRegDump(int16_t iModbusReg, const QString& strFormat, bool bEndLine);
  // A register's value for the configuration summary, read as CDatabase::GetValue
  // reads it; a register the unit has that got no usable reply is noted.
  QVariant SummaryValue(int16_t iModbusReg);
  // The registers the configuration summary of the open dump file asked the unit
  // for and got no usable reply, by the rule of UnreadRegisters (a read that found
  // the device gone is not among them), each once, in the order first asked.
  const std::vector<int16_t>& SummaryUnreadRegisters() const { return summaryUnreadRegisters_; }
  void AddFormattedTextToRegDump(const QString& strText, bool bEndLine);
  void AddRawTextToRegDump(const QString& strText, bool bEndLine);
  // A register whose read the user's stop cut off gets no line: it was not
  // read because the user stopped, and the dump ends before it.
  void AddRawRegisterLineToRegDump(int16_t iModbusReg);
  // The registers of the open dump file whose raw line holds a read exception
  // because the unit gave no usable reply (a unit that refused one as missing,
  // exception 02, is not among them, nor is a read that found the device gone),
  // in the order written.
  const std::vector<int16_t>& UnreadRegisters() const { return unreadRegisters_; }
  // The register whose read found the port's device gone; -1 when none did.
  int16_t RegisterLostAt() const { return registerLostAt_; }
  // The first register whose raw line the user's stop left out; -1 when none.
  int16_t RegisterStoppedAt() const { return registerStoppedAt_; }
  // The line of a register value file for the register (its third word on:
  // the 32-bit image in hexadecimal, or a read exception). The second form
  // takes the lines of this register and those after it, so a text spread
  // over several registers is shown whole; the first shows one register's part.
  void AddFileReadRegisterLineToRegDump(int16_t iModbusReg, const QString& strLine);
  void AddFileReadRegisterLineToRegDump(int16_t iModbusReg, std::span<const QString> lines);
  void AddRawRegDumpMainHeading(bool bDateStamp, const QString& strDate);
  void AddRawRegDumpInfoHeading();
  void AddFormattedRegDumpMainHeading(bool bDateStamp, const QString& strDate);
  void DumpRegList(const QString& strTitle, const std::vector<int16_t>& varDumpList);

  // Error-log helpers: the title and the message's bytes in hexadecimal; a
  // time-stamped line.
  static void LogBinaryMessage(const QString& strTitle, const QString& strMessage);
  static void Timestamp(const QString& strText);

  // Tokenisers: each takes the front of its argument away and returns it.

  // Up to the first line feed (a CR before it stays on the line); the whole
  // text when there is none.
  static QString NextLineFrom(QString& strText);
  // Up to the first blank, or up to a TAB that stands before the first blank;
  // the rest loses its surrounding blanks (TABs stay). A text without any
  // blank is one word, TABs included.
  static QString NextWordFrom(QString& strLine);
  // NextWordFrom applied again and again to one text, without copying the
  // rest at each step: a line of any length is taken apart in one pass.
  class WordCursor {
   public:
    explicit WordCursor(const QString& text) : text_(text), end_(text.size()) {}
    // The rest is empty (NextWordFrom would leave an empty text).
    bool AtEnd() const { return pos_ >= end_; }
    // The next word, by NextWordFrom's rules; "" at the end.
    QString Next();

   private:
    const QString& text_;
    qsizetype pos_ = 0;
    qsizetype end_;
    qsizetype tab_ = -2;  // first TAB at or after pos_; -1 none; -2 not searched yet
  };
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

 private:
  // The value of the lines of a register value file from the register on:
  // each line's third word on, 1 to 8 hexadecimal digits of a register image,
  // interpreted by the display type (a text of several registers from as many
  // lines); null for a read exception or any other text.
  QVariant ValueFromRegisterLines(int16_t iModbusReg, std::span<const QString> lines) const;
  // Whether the read just made of a register the unit has, which gave `value`,
  // got no usable reply: online, not simulated, no value, and not refused as a
  // register the unit lacks (exception 02).
  static bool GotNoUsableReply(const QVariant& value);
  void WriteRegisterLine(int16_t iModbusReg, const QVariant& value);
  void WriteToFile(const QString& text);
  void EndPendingLine();

  bool bExcelFormat_ = false;
  bool bFileOpen_ = false;
  std::vector<int16_t> unreadRegisters_;
  std::vector<int16_t> summaryUnreadRegisters_;
  int16_t registerLostAt_ = -1;
  int16_t registerStoppedAt_ = -1;
  uint8_t byColumnWidth_ = 0;
  int16_t iFileNum_ = 0;
  QString strLineBuffer_;
  bool bWriteFailed_ = false;
  // An unfinished file replaced by a new one is thrown away, never put in place.
  std::unique_ptr<WholeFile> file_;
};
