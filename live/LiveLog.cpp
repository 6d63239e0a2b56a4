#include "live/LiveLog.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
int& logFd() {
  static int fd = -1;
  return fd;
}

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

bool OpenLiveLog(const QString& file, bool append) {
  CloseLiveLog();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  constexpr mode_t kMode = 0644;
  logFd() = ::open(QFile::encodeName(file).constData(), flags, kMode);
  return logFd() >= 0;
}

QString CloseLiveLogReporting() {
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
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      if (error == ENOSPC || error == EDQUOT) return {LiveLogWrite::Result::DiskFull, Reason(error)};
      return {LiveLogWrite::Result::Failed, Reason(error)};
    }
    data += n;
    left -= n;
  }
  return {LiveLogWrite::Result::Written, {}};
}
