#pragma once

// The pacing of the live views: a paced step ends by processing window
// events until the whole second of the time of day differs from
// `gLastTickTime`, then records the new whole second there. A view so paced
// refreshes at most once per second of the clock.
void WaitForNextWholeSecond();

// Processes window events until the whole second of the time of day differs
// from `second` (at most one second; passing midnight also ends it) and
// returns the new whole second.
float WaitForWholeSecondOtherThan(float second);

// The whole second of the time of day now.
float WholeSecondNow();
