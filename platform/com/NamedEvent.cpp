/*
 * Keeps one process-wide map from a name to a weak pointer to shared state. Every NamedEvent
 * opened with a name holds the same Shared, while the map alone never keeps one alive. The table
 * lock guards the map and every reference drop; each event's own mutex guards its flag.
 */
#include "platform/com/NamedEvent.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace com {

struct NamedEvent::Shared {
  std::mutex mutex;
  std::condition_variable cond;
  bool signalled = false;
};

namespace {

// The process's table of named events; an entry lives while someone holds it.
std::mutex& tableLock() {
  static std::mutex lock;
  return lock;
}
std::map<QString, std::weak_ptr<NamedEvent::Shared>>& table() {
  static std::map<QString, std::weak_ptr<NamedEvent::Shared>> events;
  return events;
}

}  // namespace

NamedEvent::NamedEvent(const QString& name) {
  std::lock_guard<std::mutex> hold(tableLock());
  auto& events = table();
  // Dead entries are purged on each open, so names with no holders left do not pile up.
  std::erase_if(events, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<Shared>& slot = events[name];
  shared_ = slot.lock();
  if (!shared_) {
    shared_ = std::make_shared<Shared>();
    slot = shared_;
  }
}

NamedEvent::~NamedEvent() {
  std::lock_guard<std::mutex> hold(tableLock());
  // Dropping the reference under the table lock keeps it from racing a constructor's slot.lock().
  shared_.reset();
}

void NamedEvent::Set() {
  {
    std::lock_guard<std::mutex> hold(shared_->mutex);
    shared_->signalled = true;
  }
  // After the unlock: a woken waiter does not run into the held lock.
  shared_->cond.notify_all();
}

void NamedEvent::Reset() {
  std::lock_guard<std::mutex> hold(shared_->mutex);
  shared_->signalled = false;
}

bool NamedEvent::IsSet() const {
  std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->signalled;
}

NamedEvent::WaitResult NamedEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> hold(shared_->mutex);
  const auto signalled = [this] { return shared_->signalled; };
  // The predicate absorbs spurious wakeups. A timeout of 0 checks the flag once, and the result
  // comes from the flag, not from the wait.
  if (timeoutMs == kInfinite)
    shared_->cond.wait(hold, signalled);
  else
    shared_->cond.wait_for(hold, std::chrono::milliseconds(timeoutMs), signalled);
  return shared_->signalled ? WaitResult::Signalled : WaitResult::TimedOut;
}

}  // namespace com
