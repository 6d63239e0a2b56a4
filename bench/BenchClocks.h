#pragma once
// The two clocks the benchmarks read: wall time and the processor time of the
// whole process (every thread), in seconds.
#include <ctime>

inline double ReadClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double WallSeconds() { return ReadClockSeconds(CLOCK_MONOTONIC); }
inline double ProcessCpuSeconds() { return ReadClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }
