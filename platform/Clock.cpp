/*
 * Routes every time reading and every wait through one replaceable ClockSource pointer. It starts
 * as a system clock built from the wall clock and a QElapsedTimer started on construction. The
 * base-class waits really block or run a nested event loop, so a substitute source can override
 * them to let no real time pass.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

void ClockSource::Sleep(qint64 ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void ClockSource::Wait(qint64 ms, const std::function<void(qint64)>& wait) { wait(ms); }

void ClockSource::IdleFor(qint64 ms) {
  if (ms <= 0) return;
  QEventLoop loop;
  // A precise timer ends the nested loop close to ms; quit makes exec return.
  QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

namespace {
class SystemClock : public ClockSource {
 public:
  SystemClock() { timer_.start(); }
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  qint64 MonotonicMs() override { return timer_.elapsed(); }

 private:
  QElapsedTimer timer_;
};

ClockSource* systemClock() {
  // Never destroyed: a static's destructor that runs at exit (a port closed
  // by the comms manager) still reads the clock.
  static SystemClock* const system = new SystemClock;
  return system;
}
ClockSource*& current() {
  static ClockSource* source = systemClock();
  return source;
}
}  // namespace

namespace Clock {

double Timer() {
  // Time of day only, so it falls back to 0 at midnight: 13:00:00.250 gives 46800.25.
  const QTime t = Now().time();
  return t.msecsSinceStartOfDay() / 1000.0;
}

QDateTime Now() { return current()->Now(); }

qint64 MonotonicMs() { return current()->MonotonicMs(); }

void Sleep(qint64 ms) { current()->Sleep(ms); }

void Wait(qint64 ms, const std::function<void(qint64)>& wait) { current()->Wait(ms, wait); }

void IdleFor(qint64 ms) { current()->IdleFor(ms); }

void SetSource(ClockSource* source) { current() = source ? source : systemClock(); }

}  // namespace Clock
