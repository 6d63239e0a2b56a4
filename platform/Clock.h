#pragma once
#include <QDateTime>
#include <QtGlobal>
#include <functional>

// Time of day, elapsed time and waiting. Everything that reads the time or
// waits for it to pass goes through here, so that tests can substitute a
// clock and long waits do not slow them.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual QDateTime Now() = 0;
  virtual qint64 MonotonicMs() = 0;
  // Blocks the calling thread for `ms` of this clock's time.
  virtual void Sleep(qint64 ms);
  // A wait for something outside the program (bytes on a line) that lasts at
  // most `ms` of this clock's time: `wait` blocks for at most the real
  // milliseconds it is given and may end early.
  virtual void Wait(qint64 ms, const std::function<void(qint64 realMs)>& wait);
  // Lets window events through for `ms` of this clock's time, the thread
  // asleep in the event loop between them.
  virtual void IdleFor(qint64 ms);
};

namespace Clock {

// Seconds since midnight with fractions, like the classic Timer function.
double Timer();
QDateTime Now();
// Milliseconds from an arbitrary start; never jumps back, unaffected by midnight.
qint64 MonotonicMs();
// See ClockSource.
void Sleep(qint64 ms);
void Wait(qint64 ms, const std::function<void(qint64 realMs)>& wait);
void IdleFor(qint64 ms);

// nullptr restores the system clock. The caller keeps ownership.
void SetSource(ClockSource* source);

}  // namespace Clock
