/*
 * Opens a path for appending, with flags that refuse a symbolic link as the last component and a
 * FIFO without a reader. It then confirms with fstat on the open descriptor that the target is a
 * regular file. Only after that does it truncate.
 */
#include "platform/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

int OpenLogFile(const QString& path, bool emptied, QString* reason) {
  const auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return -1;
  };
  // Non-blocking only for the open: a FIFO without a reader must not hang it.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) return fail(QStringLiteral("it is a symbolic link"));
    // A FIFO that nobody reads.
    if (error == ENXIO) return fail(QStringLiteral("it is not a regular file"));
    return fail(QString::fromLocal8Bit(std::strerror(error)));
  }
  struct stat st {};
  // Checking the open descriptor, not the path, means a name swapped after the open cannot change
  // the answer.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(QStringLiteral("it is not a regular file"));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK makes later writes block normally instead of failing when they cannot
  // proceed at once.
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (emptied && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(QString::fromLocal8Bit(std::strerror(error)));
  }
  return fd;
}
