#include "controls/serialport/SerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SerialPorts.h"
#include <QFile>

namespace kssc {

QString ResolvePortName(const QString& name) { return SerialPorts::DevicePath(name); }

namespace {
void setModemLine(int fd, int line, bool on) {
  // Pseudo-terminals have no modem lines; the request is allowed to fail.
  (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}
}  // namespace

bool ApplyLineSettings(int fd, const LineSettings& s) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0 || !ConfigureTermios(t, s) || ::tcsetattr(fd, TCSANOW, &t) != 0) return false;
  if (SpeedConstant(s.baudRate) == 0 && !SetCustomBaudRate(fd, s.baudRate)) return false;
  setModemLine(fd, TIOCM_DTR, false);
  setModemLine(fd, TIOCM_RTS, s.rts);
  return true;
}

int OpenSerialDevice(const QString& path, const LineSettings& settings) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // Exclusive use: TIOCEXCL does not keep root out, a lock does.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !ApplyLineSettings(fd, settings)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsDeviceGone(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

int WriteAll(int fd, const uint8_t* data, size_t length, int timeoutMs) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return IsDeviceGone(errno) ? errno : 0;  // nothing more to do
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      ::tcflush(fd, TCOFLUSH);  // wedged or gone: do not leave half a message queued
      return r > 0 ? EIO : 0;
    }
  }
  return 0;
}

}  // namespace kssc
