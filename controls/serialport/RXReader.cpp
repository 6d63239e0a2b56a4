#include "controls/serialport/RXReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace kssc {
namespace {
// A gone device (adapter pulled, far end of a pseudo-terminal closed) is
// looked at again once a second: no spinning on its lasting hang-up.
constexpr int kRetryGoneMs = 1000;
// The reader also wakes once a second when nothing happens.
constexpr int kSliceMs = 1000;
// One read takes at most this much: far more than a reply.
constexpr size_t kBlockBytes = 4096;
}  // namespace

RXReader::RXReader(int fd, Sink sink, GoneSink gone)
    : fd_(fd),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      sink_(std::move(sink)),
      gone_(std::move(gone)),
      block_(kBlockBytes) {
  thread_ = std::thread([this] { run(); });
}

RXReader::~RXReader() {
  Stop();
  if (stopFd_ >= 0) ::close(stopFd_);
}

void RXReader::Stop() {
  if (!thread_.joinable()) return;
  stopRequested_ = true;
  const uint64_t one = 1;
  if (stopFd_ >= 0) (void)!::write(stopFd_, &one, sizeof one);
  thread_.join();
}

RXReader::ReadResult RXReader::readOnce() {
  // More than a block waiting is taken by the next round at once.
  const ssize_t n = ::read(fd_, block_.data(), block_.size());
  if (n > 0) {
    sink_(block_.data(), static_cast<size_t>(n));
    return ReadResult::Data;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return ReadResult::Nothing;
  // End of file (a hung-up line) or an I/O error.
  const bool deviceError = n < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV);
  reportGone(deviceError ? errno : EIO);
  return ReadResult::Gone;
}

void RXReader::reportGone(int error) {
  if (goneReported_) return;
  goneReported_ = true;
  if (gone_) gone_(error);
}

void RXReader::run() {
  bool gone = false;
  while (!stopRequested_) {
    if (gone) {
      pollfd stop{stopFd_, POLLIN, 0};
      const int r = ::poll(&stop, 1, kRetryGoneMs);
      if (r > 0) return;
      gone = false;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const int r = ::poll(fds, stopFd_ >= 0 ? 2 : 1, kSliceMs);
    if (r < 0) {
      gone = errno != EINTR;
      continue;
    }
    if (fds[1].revents) return;
    if (r == 0) continue;
    const short ev = fds[0].revents;
    if (ev & POLLNVAL) {
      reportGone(ENODEV);
      gone = true;
    } else if (ev & POLLIN) {
      gone = readOnce() == ReadResult::Gone;
    } else if (ev & (POLLHUP | POLLERR)) {
      // A hang-up may still leave bytes to collect; without any the device is gone.
      const ReadResult result = readOnce();
      if (result == ReadResult::Nothing) reportGone(EIO);
      gone = result != ReadResult::Data;
    }
  }
}

}  // namespace kssc
