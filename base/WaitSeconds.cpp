#include "base/WaitSeconds.h"

#include <cmath>

#include "platform/Clock.h"

// One sleep to the deadline, on the monotonic clock: no wake-ups meanwhile,
// and neither midnight nor a change of the system time alters the pause.
void WaitSeconds(float seconds) {
  if (!(seconds > 0)) return;
  Clock::Sleep(std::llround(static_cast<double>(seconds) * 1000.0));
}
