#include "app/LivePacing.h"

#include <QCoreApplication>
#include <cmath>

#include "base/Globals.h"
#include "platform/Clock.h"

namespace {
constexpr qint64 kMsPerSecond = 1000;
float wholeSecond() { return static_cast<float>(std::floor(Clock::Timer())); }
}  // namespace

void WaitForNextWholeSecond() {
  float now = wholeSecond();
  while (now == gLastTickTime) {
    QCoreApplication::processEvents();
    // Asleep in the event loop until the second turns; window events wake it.
    const auto msOfDay = static_cast<qint64>(std::llround(Clock::Timer() * kMsPerSecond));
    Clock::IdleFor(kMsPerSecond - msOfDay % kMsPerSecond);
    now = wholeSecond();
  }
  gLastTickTime = now;
}
