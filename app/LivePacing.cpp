#include "app/LivePacing.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>

#include "base/Globals.h"
#include "platform/Clock.h"

namespace {
float wholeSecond() { return static_cast<float>(std::floor(Clock::Timer())); }
}  // namespace

void WaitForNextWholeSecond() {
  float now = wholeSecond();
  while (now == gLastTickTime) {
    QCoreApplication::processEvents();
    // Reading the monotonic clock lets a test clock move on; the short sleep
    // keeps the wait from spinning a core.
    Clock::MonotonicMs();
    QThread::usleep(2000);
    now = wholeSecond();
  }
  gLastTickTime = now;
}
