/*
 * Opens a pseudo-terminal pair whose slave path a serial port can open, and lets a test drive the
 * master end. Write waits on poll when the non-blocking master is full, Read and ReadAvailable
 * drain it, and SlaveQueued reports bytes still waiting at the slave.
 */
#include "support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PtyPair::PtyPair() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return;
  char name[128] = {};
  // If any step fails, the master is closed and master_ stays -1.
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    master_ = -1;
    return;
  }
  slavePath_ = QString::fromLocal8Bit(name);
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  // A fresh pair echoes and cooks bytes: make it a plain byte pipe at once.
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() { HangUp(); }

void PtyPair::HangUp() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}

bool PtyPair::Write(const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      // Gives up once the master has stayed full for 5 seconds.
      if (::poll(&p, 1, 5000) <= 0) return false;
    } else if (!(n < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

QByteArray PtyPair::Read(int count, int timeoutMs) {
  QByteArray out;
  while (out.size() < count) {
    pollfd p{master_, POLLIN, 0};
    // Stops on a timeout or an error, returning what came so far.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(count - out.size())));
    if (n <= 0) break;
    out.append(buf, n);
  }
  return out;
}

QByteArray PtyPair::ReadAvailable() {
  QByteArray out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(master_, buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

int PtyPair::SlaveQueued() const {
  int n = 0;
  // -1 when the slave never opened or the query fails.
  if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0) return -1;
  return n;
}
