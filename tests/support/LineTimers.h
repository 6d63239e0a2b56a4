#pragma once
// The main window's two one-second timers on a fake clock, firing where the
// program lets window events through: in a reply wait (the comms manager's
// reply-wait hook) and in a pause (the clock's sleep), and between them
// while the program is idle (RunFor). The pool's timer was started a few
// milliseconds before the other, as the main window starts them.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "app/BackgroundTimers.h"
#include "support/FakeClock.h"

class LineTimers {
 public:
  LineTimers(FakeClock& clock, BackgroundScheduler& scheduler) : clock_(clock), scheduler_(scheduler) {
    nextComms_ = clock.MonotonicMs() + kIntervalMs;
    nextBkgnd_ = nextComms_ + kBkgndLagMs;
  }
  void Fire() {
    if (clock_.MonotonicMs() >= nextComms_) {
      nextComms_ = NextDue(nextComms_);
      if (beforeCommsTick) beforeCommsTick();
      scheduler_.CommsTick();
    }
    if (clock_.MonotonicMs() >= nextBkgnd_) {
      nextBkgnd_ = NextDue(nextBkgnd_);
      scheduler_.BkgndChecksTick();
    }
    // The event loop is reached: what the scheduler asked to run soon runs.
    scheduler_.RunDueAsked();
  }
  // The event loop, idle between ticks, for that long.
  void RunFor(qint64 ms) {
    const qint64 end = clock_.MonotonicMs() + ms;
    for (qint64 now = clock_.MonotonicMs(); now < end; now = clock_.MonotonicMs()) {
      const qint64 next = std::min({nextComms_, nextBkgnd_, soon_, end});
      if (next > now) clock_.Advance(next - now);
      soon_ = kNever;
      Fire();
    }
  }
  // The scheduler's RunDueSoon: the event loop comes back to it shortly.
  void RunSoon() { soon_ = std::min(soon_, clock_.PeekMs() + kSoonMs); }
  // Runs as the pool's timer fires: what the test changes once a second.
  std::function<void()> beforeCommsTick;

 private:
  static constexpr qint64 kIntervalMs = 1000;
  static constexpr qint64 kBkgndLagMs = 5;
  static constexpr qint64 kSoonMs = 10;
  static constexpr qint64 kNever = INT64_MAX;
  // A timer that could not fire on time fires once, then keeps its phase.
  qint64 NextDue(qint64 due) const {
    const qint64 now = clock_.MonotonicMs();
    while (due <= now) due += kIntervalMs;
    return due;
  }
  FakeClock& clock_;
  BackgroundScheduler& scheduler_;
  qint64 nextComms_;
  qint64 nextBkgnd_;
  qint64 soon_ = kNever;
};
