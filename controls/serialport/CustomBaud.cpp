// Kept apart: the kernel's termios2 cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kssc {

bool SetCustomBaudRate(int fd, int baudRate) {
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(baudRate);
  t.c_ospeed = static_cast<speed_t>(baudRate);
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace kssc
