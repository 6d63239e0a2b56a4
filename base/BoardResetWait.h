#pragma once

// The board answers nothing while it resets after a write of its software
// type (register 49): these wait it out, blocking and without window events.
constexpr double kBoardResetSeconds = 10;

// What a wait does when the time of day falls below its start (midnight).
enum class MidnightRule {
  Restart,  // the start becomes the current time and the full wait begins again
  End,      // the wait ends
};

// Waits until kBoardResetSeconds of the time of day (Clock::Timer) have
// passed since `start`.
void WaitOutBoardReset(double start, MidnightRule rule);
