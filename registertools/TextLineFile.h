#pragma once
#include <QByteArray>
#include <QString>

// A text file read line by line, whatever its line ends: CR LF, a lone CR
// and a lone LF each end one line, so a file edited on another system reads
// like the original. Characters are single-byte Latin-1, as the dump writer
// writes them. The whole file is read at once; dump and register value files
// are small.
class TextLineFile {
 public:
  // False when the file cannot be opened for reading (then AtEnd is true).
  bool Open(const QString& strFilespec);
  // Takes the text instead of a file's content (tests, in-memory copies).
  void SetText(const QByteArray& text);

  // No line is left. A last line without a line end still counts; the line
  // end of the last line does not start another one.
  bool AtEnd() const { return pos_ >= data_.size(); }
  // The next line without its line end; "" at the end.
  QString ReadLine();
  // The 1-based number of the line last read; 0 before the first.
  int LineNumber() const { return lineNumber_; }

 private:
  QByteArray data_;
  qsizetype pos_ = 0;
  int lineNumber_ = 0;
};
