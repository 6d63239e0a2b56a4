#pragma once
// One pass of the background timer through the diagnostics: what it read
// and decided, as a record that each window of the diagnostics applies.
// Plain logic; live/DiagnosticsLiveDisplay.cpp hands the record over.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "live/DiagnosticsView.h"

// One refresh of the status view.
struct StatusLampBits {
  int16_t activityFrame = 0;
  std::optional<uint32_t> status{};  // register 256; empty when it could not be read
  bool pll = false;                // the unit has register 296
  std::optional<uint32_t> pllBits{};
};

struct DiagnosticsPassRecord {
  // The user stopped the diagnostics: every window of theirs hides.
  bool stopped = false;
  // The status view's refresh; the pass ends by waiting for the next whole
  // second once the lamps show (pacedAfterShowing).
  std::optional<StatusLampBits> statusLamps{};
  bool pacedAfterShowing = false;
  // The diagnostics window: its activity picture, its values, the running
  // Q measurement's result and its end ("Calculating..." shown becomes
  // "Stopped", the live frame's caption "Live" again).
  std::optional<int16_t> activityFrame{};
  std::optional<DiagnosticsReadings> readings{};
  std::optional<QString> qResult{};
  bool qFinished = false;
};

// Which views of the diagnostics are the program's active window.
struct DiagnosticsFront {
  bool status = false;
  bool diagnostics = false;
};

// A stop request ends the run (with its message); else the status view
// refreshes while it is in front, else a running Q measurement takes its
// step, else the diagnostics values refresh while their window is in front.
// `random` gives the r of each scatter factor in simulation.
DiagnosticsPassRecord RunDiagnosticsPass(DiagnosticsFront front, const std::function<double()>& random);
