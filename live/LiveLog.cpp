/*
 * Keeps one log file as a descriptor and a path in function-local statics that every function here
 * shares. OpenLiveLog sets both; SuspendLiveLog drops only the descriptor, ReopenLiveLog reopens
 * the kept path for appending, and closing clears both. Writes go straight to the descriptor, with
 * no buffering.
 */
#include "live/LiveLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstring>

#include "platform/LogFile.h"

namespace {
int& logFd() {
  static int fd = -1;
  return fd;
}

QString& logPath() {
  static QString path;
  return path;
}

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

bool OpenLiveLog(const QString& file, bool append) {
  // The previous log's descriptor is closed first. The path is set before opening, so a failed
  // open can still be reopened later.
  CloseLiveLog();
  logPath() = file;
  logFd() = OpenLogFile(file, !append);
  return logFd() >= 0;
}

void SuspendLiveLog() {
  if (logFd() >= 0) ::close(logFd());
  logFd() = -1;
}

bool ReopenLiveLog() {
  SuspendLiveLog();
  if (logPath().isEmpty()) return false;
  logFd() = OpenLogFile(logPath(), false);
  return logFd() >= 0;
}

bool LiveLogRunning() { return !logPath().isEmpty(); }

bool LiveLogInPlace() {
  if (logFd() < 0) return true;
  struct stat open {};
  struct stat named {};
  // A link count of 0 means the open file was unlinked while it was still open.
  if (::fstat(logFd(), &open) != 0 || open.st_nlink == 0) return false;
  if (::lstat(QFile::encodeName(logPath()).constData(), &named) != 0) return false;
  // lstat does not follow a link at the name, so a link fails S_ISREG; the same device and inode
  // means the name still refers to the opened file.
  return S_ISREG(named.st_mode) && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

QString LiveLogPath() { return logPath(); }

QString CloseLiveLogReporting() {
  // The path goes first, so LiveLogRunning is false even when closing fails.
  logPath().clear();
  if (logFd() < 0) return {};
  const int result = ::close(logFd());
  logFd() = -1;
  return result == 0 ? QString() : Reason(errno);
}

void CloseLiveLog() { CloseLiveLogReporting(); }

bool LiveLogOpen() { return logFd() >= 0; }

LiveLogWrite WriteLiveLog(const QByteArray& bytes) {
  if (logFd() < 0) return {LiveLogWrite::Result::NotOpen, {}};
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(logFd(), data, static_cast<size_t>(left));
    // A write interrupted by a signal is retried; a short write is continued from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      // A file that may grow no more is as full as the disk.
      if (error == ENOSPC || error == EDQUOT || error == EFBIG) return {LiveLogWrite::Result::DiskFull, Reason(error)};
      return {LiveLogWrite::Result::Failed, Reason(error)};
    }
    data += n;
    left -= n;
  }
  return {LiveLogWrite::Result::Written, {}};
}
