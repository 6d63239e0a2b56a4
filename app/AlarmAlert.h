#pragma once
#include <cstdint>

// What the alarm window does after a status read: which of its two lines
// show, and whether the window appears, moves back over the main window or
// goes. The alarm check decides it; the window applies it.
struct AlarmAlert {
  bool limitsLine = false;
  bool systemLine = false;
  // Shown, without taking the focus, when a line is up and the window is not.
  bool appear = false;
  // Centred again when system alarm bits other than the last ones come up
  // while the window is (or has just been) shown.
  bool recentre = false;
  // Taken down when no line is up.
  bool disappear = false;
};

// The alarm window's part of a status read; `shown` says whether the window
// shows now, lastSystemBits are the system alarm bits of the last read that
// had any.
AlarmAlert DecideAlarmAlert(uint32_t status, bool shown, int32_t lastSystemBits);
