#pragma once
#include <QByteArray>
#include <QString>

// A text file read line by line, whatever its line ends: CR LF, a lone CR
// and a lone LF each end one line, so a file edited on another system reads
// like the original. Characters are single-byte Latin-1, as the dump writer
// writes them. The whole file is read at once; dump and register value files
// are small (a full dump is about 30 KB), so anything but a regular file of
// sensible size is refused unread: a FIFO would block the reader, a device
// such as /dev/zero would feed it without end.
class TextLineFile {
 public:
  // Files larger than this are refused.
  static constexpr qsizetype kLargestFile = qsizetype{1} << 20;

  enum class OpenResult {
    Opened,
    CannotOpen,  // missing, or no permission to read
    Refused,     // not a regular file, or larger than kLargestFile: see Refusal
  };
  // Reads the whole file. Anything but Opened leaves no text (AtEnd is true).
  OpenResult Open(const QString& strFilespec);
  // Why the last Open refused the file, naming it; "" otherwise.
  QString Refusal() const { return refusal_; }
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
  QString refusal_;
  qsizetype pos_ = 0;
  int lineNumber_ = 0;
};
