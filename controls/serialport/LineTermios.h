#pragma once
// The line settings of OpenPort and the termios flags that carry them.
// Header-only so that the flags can be checked without a device: a
// pseudo-terminal forces 8 data bits and no parity whatever it is told.
#include <termios.h>

#include <QString>
#include <cstdint>

namespace kssc {

struct LineSettings {
  int baudRate = 9600;
  int dataBits = 8;      // the byte size, taken as given
  int parity = 0;        // 0 none, 1 odd, 2 even
  int stopBitsCode = 0;  // 0 one stop bit, 2 two stop bits
  bool rts = true;
};

// Unknown baud rates give 9600.
inline int MapBaudRate(int32_t baudRate) {
  static const int kAccepted[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                  19200, 38400, 56000, 57600, 115200, 128000, 256000};
  for (int rate : kAccepted)
    if (rate == baudRate) return rate;
  return 9600;
}

// Exactly "O" is odd and "E" even; every other text is no parity.
inline int MapParity(const QString& parity) {
  if (parity == "O") return 1;
  if (parity == "E") return 2;
  return 0;
}

// 2 is two stop bits; every other count one.
inline int MapStopBits(int16_t stopBits) { return stopBits == 2 ? 2 : 0; }

// The termios speed constant of a rate; 0 for rates that have none.
inline speed_t SpeedConstant(int rate) {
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

// Raw binary mode with the given byte size, parity (checked on input) and
// stop bits, the receiver on, modem status ignored, no hardware or software
// flow control. False for a byte size the line cannot run (only 5 to 8).
inline bool ConfigureTermios(termios& t, const LineSettings& s) {
  tcflag_t size = 0;
  switch (s.dataBits & 0xFF) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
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
  if (const speed_t speed = SpeedConstant(s.baudRate)) {
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
  }
  return true;
}

}  // namespace kssc
