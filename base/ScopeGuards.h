#pragma once
#include <cstdint>

#include "base/Globals.h"
#include "platform/Cursor.h"

// Sets bits of gSuppressEvents for its lifetime and then puts back the value
// the flags had before, so that a nested suppression never ends an outer one.
//
//   { SuppressEventsGuard quiet;  // kSuppressCodeChange by default
//     combo->SetListIndex(2); }   // its handler sees the bit and writes nothing
class SuppressEventsGuard {
 public:
  explicit SuppressEventsGuard(int16_t bits = kSuppressCodeChange) : saved_(gSuppressEvents) {
    gSuppressEvents = static_cast<int16_t>(gSuppressEvents | bits);
  }
  ~SuppressEventsGuard() { gSuppressEvents = saved_; }
  SuppressEventsGuard(const SuppressEventsGuard&) = delete;
  SuppressEventsGuard& operator=(const SuppressEventsGuard&) = delete;

 private:
  int16_t saved_;
};

// Raises gBusy for its lifetime (the background timer and the live passes
// stand aside meanwhile) and then puts back the caller's value, so that a
// nested busy period never ends an outer one.
class BusyGuard {
 public:
  BusyGuard() : saved_(gBusy) { gBusy = true; }
  ~BusyGuard() { gBusy = saved_; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool saved_;
};

// Puts the hourglass up for its lifetime and the default pointer back
// however the scope ends. The pointer is one state, not a stack: the end of
// any guard clears every hourglass.
class HourglassGuard {
 public:
  HourglassGuard() { Cursor::SetHourglass(); }
  ~HourglassGuard() { Cursor::SetDefault(); }
  HourglassGuard(const HourglassGuard&) = delete;
  HourglassGuard& operator=(const HourglassGuard&) = delete;
};
