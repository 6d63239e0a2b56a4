/*
 * Runs a libmodbus RTU server on the master side of a pseudo-terminal whose slave path a test
 * opens as its serial port. The constructor builds the pty pair, a raw-mode slave, the register
 * mapping and the context bound to the master descriptor, then starts Serve on its own thread.
 * Serve answers each received request until a byte on the stop pipe, which the destructor writes
 * before joining and freeing.
 */
#include "support/LibmodbusServer.h"

#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

LibmodbusServer::LibmodbusServer() {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) return;
  portPath_ = QString::fromLocal8Bit(::ptsname(masterFd_));
  slaveFd_ = ::open(portPath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
  termios t{};
  if (::tcgetattr(slaveFd_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slaveFd_, TCSANOW, &t);
  }
  // The RTU back end reads and writes whatever descriptor it is given.
  ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 2);
  mapping_ = modbus_mapping_new(0, 0, kWords, 0);
  // Any failed step above returns before the thread starts, so IsRunning reports false and the
  // destructor frees only what was made.
  if (!ctx_ || !mapping_) return;
  modbus_set_slave(ctx_, 1);
  modbus_set_socket(ctx_, masterFd_);
  thread_ = std::thread([this] { Serve(); });
}

LibmodbusServer::~LibmodbusServer() {
  if (thread_.joinable()) {
    // One byte on the pipe wakes Serve's poll and ends its loop, so the join below returns.
    const char stop = 'x';
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
  }
  if (ctx_) {
    modbus_set_socket(ctx_, -1);
    modbus_free(ctx_);
  }
  if (mapping_) modbus_mapping_free(mapping_);
  for (int fd : {masterFd_, slaveFd_, stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) ::close(fd);
}

uint16_t* LibmodbusServer::Words() { return mapping_->tab_registers; }

void LibmodbusServer::Serve() {
  uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
  while (true) {
    pollfd fds[2] = {{masterFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents & POLLIN) return;
    // A hang-up or error makes poll return at once; waiting 50 ms on the stop pipe alone keeps the
    // loop from spinning yet still lets it end promptly.
    if (fds[0].revents & (POLLHUP | POLLERR)) {
      pollfd stop{stopPipe_[0], POLLIN, 0};
      if (::poll(&stop, 1, 50) > 0) return;
      continue;
    }
    const int n = modbus_receive(ctx_, request);
    if (n > 0) modbus_reply(ctx_, request, n, mapping_);
  }
}
