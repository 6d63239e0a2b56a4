#include "app/WaitSeconds.h"

#include <QThread>

#include "platform/Clock.h"

// Measured on the monotonic clock, so neither midnight nor a change of the
// system time can lengthen or cut short the pause.
void WaitSeconds(float seconds) {
  if (!(seconds > 0)) return;
  const qint64 start = Clock::MonotonicMs();
  const double ms = static_cast<double>(seconds) * 1000.0;
  while (static_cast<double>(Clock::MonotonicMs() - start) < ms) QThread::usleep(500);
}
