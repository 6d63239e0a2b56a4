/*
 * Paces the live views to the whole seconds of the time of day, idling in the event loop until the
 * second turns.
 */
#include "windows/LivePacing.h"

#include <QCoreApplication>
#include <cmath>

#include "base/Globals.h"
#include "platform/Clock.h"

namespace {
constexpr qint64 kMsPerSecond = 1000;
}  // namespace

float WholeSecondNow() { return static_cast<float>(std::floor(Clock::Timer())); }

float WaitForWholeSecondOtherThan(float second) {
  float now = WholeSecondNow();
  while (now == second) {
    QCoreApplication::processEvents();
    // Asleep in the event loop until the second turns; window events wake it.
    const auto msOfDay = static_cast<qint64>(std::llround(Clock::Timer() * kMsPerSecond));
    // Idles for the rest of the current second: at 12345.678 s the rounded 12345678 ms leaves 1000
    // - 678 = 322 ms.
    Clock::IdleFor(kMsPerSecond - msOfDay % kMsPerSecond);
    now = WholeSecondNow();
  }
  return now;
}

void WaitForNextWholeSecond() { gLastTickTime = WaitForWholeSecondOtherThan(gLastTickTime); }
