/*
 * Carries byte-received notices from any thread to this object's thread. PostBytesReceived records
 * the range under a mutex and signals an eventfd. The notifier on that eventfd then calls Deliver,
 * which takes the pending range and calls the handler. Detach stops all further delivery.
 */
#include "controls/serialport/HiddenFrame.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace kssc {

HiddenFrame::HiddenFrame(Handler handler)
    : handler_(std::move(handler)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  // If eventfd fails there is no notifier, so posts are recorded but never delivered.
  if (wakeFd_ < 0) return;
  notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Deliver(); });
}

HiddenFrame::~HiddenFrame() {
  delete notifier_;
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// Posts coalesce: the first keeps its start and later ones only update the total. For example,
// posting (0,10) then (10,25) before delivery gives the handler (0,25). Only the first post writes
// to the eventfd.
void HiddenFrame::PostBytesReceived(int start, int total) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!pending_) {
      pending_ = true;
      start_ = start;
      wake = true;
    }
    total_ = total;
  }
  const uint64_t one = 1;
  if (wake && wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

void HiddenFrame::Detach() {
  handler_ = nullptr;
  if (notifier_) notifier_->setEnabled(false);
  std::lock_guard<std::mutex> hold(lock_);
  pending_ = false;
}

void HiddenFrame::Deliver() {
  uint64_t count = 0;
  (void)!::read(wakeFd_, &count, sizeof count);
  int start = 0;
  int total = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!pending_) return;
    pending_ = false;
    start = start_;
    total = total_;
  }
  if (!handler_) return;
  inHandler_ = true;
  Handler handler = handler_;  // the handler may detach the frame
  handler(start, total);
  inHandler_ = false;
}

}  // namespace kssc
