/*
 * Writes a file atomically: content goes to a hidden temporary file beside the target, which is
 * flushed, synced and renamed over the target. The file also reads small regular files without
 * following links. Open must come before Write and Commit. The first failure is recorded in error_
 * and stops every later step. Discard, also run by the destructor, deletes a temporary file that
 * was not renamed.
 */
#include "platform/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace {
QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Six characters from 62 give about 5.7e10 possible names for each attempt.
QString RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString suffix;
  for (int i = 0; i < 6; ++i) suffix += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
  return suffix;
}
}  // namespace

WholeFile::WholeFile(QString target) : target_(std::move(target)) {}

WholeFile::~WholeFile() { Discard(); }

void WholeFile::Fail(const QString& reason) {
  // Only the first failure is kept; an empty reason still marks a failure, so Write and Commit
  // stop.
  if (error_.isEmpty()) error_ = reason.isEmpty() ? QStringLiteral("write error") : reason;
}

void WholeFile::Discard() {
  if (file_.isOpen()) file_.close();
  if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
  temp_.clear();
}

bool WholeFile::Open() {
  Discard();
  error_.clear();
  const QFileInfo info(target_);
  // Hidden beside the target: same folder, so the rename stays on one file system.
  const QString stem = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral("."));
  int fd = -1;
  QString temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = stem + RandomSuffix();
    // Exclusive: never an existing file, never through a link.
    fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Only a name collision is retried, up to 100 times; any other error, such as a missing folder
    // or no permission, fails at once.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(SystemReason(errno));
    return false;
  }
  temp_ = temp;
  struct stat old {};
  // lstat, so a link at the target lends no permissions; only a regular file's mode bits are
  // copied. A new file keeps 0666 less the umask.
  if (::lstat(QFile::encodeName(target_).constData(), &old) == 0 && S_ISREG(old.st_mode))
    (void)::fchmod(fd, old.st_mode & 07777);
  if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    Fail(file_.errorString());
    Discard();
    return false;
  }
  return true;
}

bool WholeFile::Write(const QByteArray& bytes) {
  if (!file_.isOpen() || !error_.isEmpty()) return false;
  if (file_.write(bytes) != bytes.size()) {
    Fail(file_.errorString());
    return false;
  }
  return true;
}

bool WholeFile::Commit() {
  if (!file_.isOpen()) {
    Fail(QStringLiteral("file not open"));
    return false;
  }
  // Each step runs only if every step before it succeeded; fsync puts the bytes on disk before the
  // rename can make them visible under the target's name.
  if (error_.isEmpty() && !file_.flush()) Fail(file_.errorString());
  if (error_.isEmpty() && ::fsync(file_.handle()) != 0) Fail(SystemReason(errno));
  file_.close();
  // Closing can report an error of its own, which QFile keeps in error().
  if (error_.isEmpty() && file_.error() != QFileDevice::NoError) Fail(file_.errorString());
  if (error_.isEmpty() &&
      ::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
    Fail(SystemReason(errno));
  if (!error_.isEmpty()) {
    Discard();
    return false;
  }
  // Clearing temp_ stops the destructor's Discard from unlinking that name, which is now the
  // target.
  temp_.clear();
  return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
  // Non-blocking: a pipe or a device at the name must not hold the program.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // fstat on the open descriptor checks the file actually being read, not whatever the name may
  // point to later.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  // The size the file has: a read of the largest size allowed would take
  // that much memory at every read of a small settings file.
  QByteArray bytes = file.read(static_cast<qint64>(st.st_size) + 1);
  if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

bool IsRegularFileAt(const QString& path) {
  struct stat st {};
  // lstat, so a link at the name is never a regular file here.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}
