/*
 * Polls the time of day every 200 microseconds until the reset time has passed; a fall below the
 * start either restarts or ends the wait.
 */
#include "base/BoardResetWait.h"

#include <QThread>

#include "platform/Clock.h"

void WaitOutBoardReset(double start, MidnightRule rule) {
  for (;;) {
    const double now = Clock::Timer();
    if (now < start) {
      if (rule == MidnightRule::End) return;
      start = now;
    }
    if (now - start >= kBoardResetSeconds) return;
    Clock::MonotonicMs();  // lets a test clock move on
    QThread::usleep(200);
  }
}
