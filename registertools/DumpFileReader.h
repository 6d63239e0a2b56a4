#pragma once
// The one reader of register dump files: the register load and the health
// check's report copy read dumps through it, so every writer's output is
// understood the same way.
//
// Grammar:
//  1. Lines end with CR LF, a lone CR or a lone LF (TextLineFile).
//  2. Everything up to and including the first line whose upper-case form
//     contains "RAW REGISTER DUMP" is skipped (a report, the formatted part,
//     the raw heading). A file without such a line has no raw part.
//  3. Each later line loses its leading and trailing blanks (blanks only, not
//     TABs). An empty line, or one that begins with "!", is a comment.
//  4. Any other line is a register line: its register number is the run of
//     decimal digits at its start. No digit there is a format error; a
//     number above 511 is a range error.
//  5. The value text is what follows the first "=", stripped of blanks, up
//     to the first "(" after that "=", stripped again. No "=" is a format
//     error. What stands between the number and the "=" is not examined.
//  6. The value text "<Reg read exception>", in any letter case, carries no
//     value.
//  7. A value text becomes a register value by the register's display type:
//     CTextManager::InterpretValue (the caller's step, since the register
//     load may first change the decimal symbol of a float text).
#include <QString>
#include <cstdint>

#include "registertools/TextLineFile.h"

// One register line of the raw part, classified by rules 4 to 6.
struct DumpRegisterLine {
  enum class Status {
    Value,          // reg and valueText are set
    ReadException,  // reg is set; the register keeps its value
    NoNumber,       // format error: no digit at the start
    OutOfRange,     // range error: a number above 511, however many digits
    NoEquals,       // format error: no "="; reg is set
  };
  Status status = Status::NoNumber;
  int lineNumber = 0;  // 1-based, in the file
  QString text;        // the line without its surrounding blanks
  int16_t reg = -1;    // 0..511 for Value, ReadException and NoEquals, else -1
  QString valueText;   // Value only
};

// Rules 3 to 6 for one line of the raw part; false for a comment line.
bool ParseDumpLine(const QString& strLine, DumpRegisterLine& line);

// Reads the raw part of a dump file register line by register line.
class DumpFileReader {
 public:
  enum class OpenResult {
    Opened,      // positioned just after the raw heading line
    CannotOpen,  // the file cannot be opened for reading
    NoRawPart,   // the file has no "RAW REGISTER DUMP" line
  };
  OpenResult Open(const QString& strFilespec);
  // The same for text already read (tests, in-memory copies).
  OpenResult OpenText(const QByteArray& text);

  // The next register line of the raw part, comments passed over; false at
  // the end of the file.
  bool Next(DumpRegisterLine& line);

 private:
  OpenResult FindRawPart();

  TextLineFile file_;
};
