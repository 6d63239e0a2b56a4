#include "controls/serialport/SerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>

#include "platform/Profile.h"
#include <QFile>

namespace kssc {

int MapBaudRate(int32_t baudRate) {
  static const int kAccepted[] = {110,   300,   600,   1200,  2400,  4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
  for (int rate : kAccepted)
    if (rate == baudRate) return rate;
  return 9600;
}

int MapParity(const QString& parity) {
  if (parity == "O") return 1;
  if (parity == "E") return 2;
  return 0;
}

int MapStopBits(int16_t stopBits) { return stopBits == 2 ? 2 : 0; }

QString ResolvePortName(const QString& name) {
  QString port = name;
  if (port.startsWith("\\\\.\\")) port = port.mid(4);
  static const QRegularExpression comName("^COM([0-9]+)$", QRegularExpression::CaseInsensitiveOption);
  const auto match = comName.match(port);
  if (!match.hasMatch()) return name;
  const int number = match.captured(1).toInt();
  const QString key = QString("COM%1").arg(number);
  const QString fromEnv = qEnvironmentVariable(QString("VARNEL_" + key).toLatin1().constData());
  if (!fromEnv.isEmpty()) return fromEnv;
  const QString fromIni = Profile::GetWinIni("ports", key).trimmed();
  if (fromIni.startsWith('/')) return fromIni;
  return QString("/dev/ttyS%1").arg(number - 1);
}

namespace {
speed_t speedConstant(int rate) {
  switch (rate) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

void setModemLine(int fd, int line, bool on) {
  // Pseudo-terminals have no modem lines; the request is allowed to fail.
  (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}
}  // namespace

bool ApplyLineSettings(int fd, const LineSettings& s) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  tcflag_t size = 0;
  switch (s.dataBits & 0xFF) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;  // a byte size the line cannot run
  }
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK | IGNPAR);
  if (s.parity != 0) t.c_iflag |= INPCK;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD | size;
  if (s.parity != 0) t.c_cflag |= PARENB;
  if (s.parity == 1) t.c_cflag |= PARODD;
  if (s.stopBitsCode == 2) t.c_cflag |= CSTOPB;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  const speed_t speed = speedConstant(s.baudRate);
  if (speed != 0) {
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
  }
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return false;
  if (speed == 0 && !SetCustomBaudRate(fd, s.baudRate)) return false;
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

void WriteAll(int fd, const uint8_t* data, size_t length, int timeoutMs) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;  // the device failed: nothing more to do
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
      r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      ::tcflush(fd, TCOFLUSH);  // wedged or gone: do not leave half a message queued
      return;
    }
  }
}

}  // namespace kssc
