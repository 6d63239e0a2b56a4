#pragma once
#include <QDateTime>
#include <QtGlobal>

// Time of day and elapsed time. Everything that reads the time goes through
// here so that tests can substitute a clock and long waits do not slow them.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual QDateTime Now() = 0;
  virtual qint64 MonotonicMs() = 0;
};

namespace Clock {

// Seconds since midnight with fractions, like the classic Timer function.
double Timer();
QDateTime Now();
// Milliseconds from an arbitrary start; never jumps back, unaffected by midnight.
qint64 MonotonicMs();

// nullptr restores the system clock. The caller keeps ownership.
void SetSource(ClockSource* source);

}  // namespace Clock
