/*
 * Reads a whole file into memory and hands it out one line at a time. Open checks the path and
 * fills the buffer through SetText, which resets the read position and line count that ReadLine
 * then advances.
 */
#include "registertools/TextLineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

TextLineFile::OpenResult TextLineFile::Open(const QString& strFilespec) {
  // Cleared first, so every early return below leaves no text and no refusal from an earlier file.
  SetText(QByteArray());
  refusal_.clear();
  // Non-blocking: opening a FIFO without a writer must not hang the program.
  const int fd = ::open(QFile::encodeName(strFilespec).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return OpenResult::CannotOpen;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return OpenResult::CannotOpen;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return OpenResult::CannotOpen;
  if (!S_ISREG(st.st_mode)) {
    refusal_ = QStringLiteral("Nothing was read from ") + strFilespec +
               QStringLiteral(": it is not a regular file (a folder, a device or a pipe).");
    return OpenResult::Refused;
  }
  QByteArray content;
  // If st_size is 100 but 150 bytes are there, the first read returns 101 bytes, and the second
  // asks for up to 1,048,577 minus 101 more. Any total above kLargestFile is refused below.
  if (st.st_size <= kLargestFile) {
    // One byte past its size shows a file that grew after fstat; then the
    // rest is read up to one byte past the bound.
    content = file.read(qint64{st.st_size} + 1);
    if (content.size() > st.st_size) content += file.read(kLargestFile + 1 - content.size());
  }
  if (st.st_size > kLargestFile || content.size() > kLargestFile) {
    refusal_ = QStringLiteral("Nothing was read from ") + strFilespec +
               QStringLiteral(": at more than 1 MB it is far larger than any register dump.");
    return OpenResult::Refused;
  }
  // Read errors are checked only after the size checks, so an oversized file is reported as
  // Refused even if reading it also failed.
  if (file.error() != QFileDevice::NoError) return OpenResult::CannotOpen;
  SetText(content);
  return OpenResult::Opened;
}

void TextLineFile::SetText(const QByteArray& text) {
  data_ = text;
  pos_ = 0;
  lineNumber_ = 0;
}

QString TextLineFile::ReadLine() {
  // At the end this returns an empty string and the line number does not advance.
  if (AtEnd()) return QString();
  qsizetype end = pos_;
  while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') ++end;
  const QString line = QString::fromLatin1(data_.constData() + pos_, end - pos_);
  pos_ = end;
  // A CR directly followed by LF is taken as one line end, while a lone CR or LF ends a line by
  // itself. So "a\r\rb" reads as "a", "" and "b".
  if (pos_ < data_.size()) {
    const bool cr = data_[pos_] == '\r';
    ++pos_;
    if (cr && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
  }
  ++lineNumber_;
  return line;
}
