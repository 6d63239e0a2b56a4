#pragma once
#include <cstdint>
#include <optional>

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

// Sets a flag raised for a scope and then puts back the caller's value
// however the scope ends, so that a nested operation never ends an outer
// one's state. The flags: gBusy (BusyGuard), gAbortableOperation
// (AbortableGuard), gBoardResetting (BoardResettingGuard), gDumpInProgress,
// gLoadInProgress.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag, bool value = true) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagGuard() { flag_ = saved_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

  // Changes the flag for the rest of the scope.
  void Set(bool value) { flag_ = value; }

 private:
  bool& flag_;
  bool saved_;
};

// Raises gBusy for its lifetime: the background timer and the live passes
// stand aside meanwhile.
class BusyGuard : public FlagGuard {
 public:
  BusyGuard() : FlagGuard(gBusy) {}
};

// Raises gBoardResetting for its lifetime: while the board restarts, the
// background checks and the live passes leave it alone.
class BoardResettingGuard : public FlagGuard {
 public:
  BoardResettingGuard() : FlagGuard(gBoardResetting) {}
};

// Makes the error window's Abort stop the running operation (or, given
// false, keeps it disabled) for its lifetime.
class AbortableGuard : public FlagGuard {
 public:
  explicit AbortableGuard(bool abortable = true) : FlagGuard(gAbortableOperation, abortable) {}
};

// Keeps the error window's Abort live for a run that outlives the command
// that starts it: a tool window's live view, raised when the window opens
// and lowered when the view stops, by its Abort or by the window's close.
// Begin raises the flag (a second Begin first puts back what the first
// found, so the flag never ends up held by a run that is over); End puts
// back the value Begin found.
class AbortableRun {
 public:
  void Begin() {
    guard_.reset();
    guard_.emplace();
  }
  void End() { guard_.reset(); }

 private:
  std::optional<AbortableGuard> guard_;
};

// The run of the board configuration's and the diagnostics' live views:
// one run, as either view's stop lowers the flag both raise.
AbortableRun& ToolLiveViewRun();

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
