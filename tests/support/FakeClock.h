#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/Clock.h"

// A clock that tests drive. The time of day is set by hand; every read of the
// monotonic clock moves both clocks on by `stepMs`, so loops that wait for
// time to pass finish at once without real sleeping; a sleep moves them on by
// its length at once. Installs itself while alive.
//
// An idle wait in the event loop lets window events through once and counts
// as a sleep.
//
// Waits for something outside the program (a reply on a pseudo-terminal) run
// for real, unless a real-wait cap is set: then such a wait that outlasts the
// cap ends there and counts as its full length, so a silent line costs the
// cap, not the time-out, while a peer that answers within the cap is seen.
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
  void Sleep(qint64 ms) override {
    ++sleeps_;
    if (onSleep) onSleep();
    if (ms > 0) Advance(ms);
  }
  // Window events are let through once, then the time passes as a sleep.
  void IdleFor(qint64 ms) override {
    QCoreApplication::processEvents();
    Sleep(ms);
  }
  void Wait(qint64 ms, const std::function<void(qint64)>& wait) override {
    if (realWaitCapMs_ <= 0 || ms <= realWaitCapMs_) return wait(ms);
    QElapsedTimer real;
    real.start();
    wait(realWaitCapMs_);
    Advance(real.elapsed() >= realWaitCapMs_ ? ms : real.elapsed());
  }

  void Advance(qint64 ms) {
    mono_ += ms;
    now_ = now_.addMSecs(ms);
  }
  void SetTimeOfDay(QTime t) { now_.setTime(t); }
  // The monotonic time, without moving it on.
  qint64 PeekMs() const { return mono_; }
  void SetStep(qint64 ms) { stepMs_ = ms; }
  void SetRealWaitCap(qint64 ms) { realWaitCapMs_ = ms; }
  // How many sleeps were asked for.
  int Sleeps() const { return sleeps_; }
  // Called at the start of each sleep: what a test looks at while the program pauses.
  std::function<void()> onSleep;

 private:
  QDateTime now_;
  qint64 stepMs_;
  qint64 mono_ = 0;
  qint64 realWaitCapMs_ = 0;
  int sleeps_ = 0;
};
