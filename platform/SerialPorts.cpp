/*
 * Maps Windows port names to Linux device paths and explains why a device will not open.
 * DevicePath tries an environment variable, then win.ini, then the ttyS numbering. OpenFailure
 * attempts the open and lock that exclusive use needs and turns any error number into text through
 * DescribeFailure.
 */
#include "platform/SerialPorts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>

#include "platform/Profile.h"

namespace SerialPorts {

QString DevicePath(const QString& portName) {
  QString port = portName;
  // With the device-namespace prefix dropped, "\\.\COM3" and "COM3" match alike; a name that does
  // not match is returned with its prefix still on.
  if (port.startsWith("\\\\.\\")) port = port.mid(4);
  static const QRegularExpression comName("^COM([0-9]+)$", QRegularExpression::CaseInsensitiveOption);
  const auto match = comName.match(port);
  if (!match.hasMatch()) return portName;
  const int number = match.captured(1).toInt();
  // The number is normalised, so "com03" looks up VARNEL_COM3 and [ports] COM3.
  const QString key = QString("COM%1").arg(number);
  const QString fromEnv = qEnvironmentVariable(QString("VARNEL_" + key).toLatin1().constData());
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString fromIni = Profile::GetWinIni("ports", key).trimmed();
  // An ini value that does not start with '/' is ignored; COM1 then maps to /dev/ttyS0.
  if (fromIni.startsWith('/')) return fromIni;
  return QString("/dev/ttyS%1").arg(number - 1);
}

bool IsPseudoTerminal(const QString& devicePath) {
  // The slave sides of Unix 98 pseudo-terminals have these major numbers.
  constexpr unsigned kFirstPtyMajor = 136;
  constexpr unsigned kLastPtyMajor = 143;
  struct stat st {};
  if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned deviceMajor = major(st.st_rdev);
  return deviceMajor >= kFirstPtyMajor && deviceMajor <= kLastPtyMajor;
}

QString DescribeFailure(int error) {
  QString reason = QString::fromLocal8Bit(std::strerror(error));
  if (error == EACCES || error == EPERM) reason += QStringLiteral(" - the user must be in the dialout group");
  // For EWOULDBLOCK the text replaces the system's reason instead of extending it.
  if (error == EWOULDBLOCK) reason = QStringLiteral("in use by another program");
  return reason;
}

QString OpenFailure(const QString& devicePath) {
  // O_NONBLOCK keeps open from waiting on the line; O_NOCTTY keeps the device from becoming the
  // controlling terminal.
  const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    termios t{};
    // The exclusive lock is tried without blocking; another holder gives EWOULDBLOCK. tcgetattr
    // fails on a device that is not a terminal. Closing the descriptor releases the lock either
    // way.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      error = EWOULDBLOCK;
    else if (::tcgetattr(fd, &t) != 0)
      error = errno;
    ::close(fd);
  }
  return error ? devicePath + QStringLiteral(": ") + DescribeFailure(error) : devicePath;
}

}  // namespace SerialPorts
