#pragma once
#include "platform/Clock.h"

// A clock that tests drive. The time of day is set by hand; every read of the
// monotonic clock moves both clocks on by `stepMs`, so loops that wait for
// time to pass finish at once without real sleeping. Installs itself while alive.
class FakeClock : public ClockSource {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)), qint64 stepMs = 10)
      : now_(std::move(start)), stepMs_(stepMs) {
    Clock::SetSource(this);
  }
  ~FakeClock() override { Clock::SetSource(nullptr); }

  QDateTime Now() override { return now_; }
  qint64 MonotonicMs() override {
    Advance(stepMs_);
    return mono_;
  }

  void Advance(qint64 ms) {
    mono_ += ms;
    now_ = now_.addMSecs(ms);
  }
  void SetTimeOfDay(QTime t) { now_.setTime(t); }
  void SetStep(qint64 ms) { stepMs_ = ms; }

 private:
  QDateTime now_;
  qint64 stepMs_;
  qint64 mono_ = 0;
};
