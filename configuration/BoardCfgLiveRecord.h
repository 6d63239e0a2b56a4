#pragma once
// What one pass of the board-configuration live view puts on its window:
// plain values, which the live window (the board configuration window or the
// dynamic viscometer's) applies to its own controls.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct BoardCfgLiveOutput {
  enum class Needle { Keep, Clear, At };
  // The value label's new text; none leaves it as it is.
  std::optional<QString> valueText;
  Needle needle = Needle::Keep;
  int16_t percent = 0;  // with Needle::At: -1 below the range, 101 above it
  // The out-of-range lamp beside the gauge.
  bool alarm = false;
};

struct BoardCfgLiveRecord {
  // The output this pass refreshed; none when the window serves no output.
  std::optional<int> output;
  BoardCfgLiveOutput shown;
  // The activity picture's next frame, after the last output of a cycle.
  std::optional<int16_t> activityFrame;
};

// Which outputs of a live window have their gauge shown: only those are read.
using LiveOutputsShown = std::vector<bool>;
