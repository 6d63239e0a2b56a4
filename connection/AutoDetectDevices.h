#pragma once
// The slave-address sweep of the connection window: probes every address of
// its range on the open port, lists the responders in the connected unit and
// connects to the first; with none it lists "None" and closes the port.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// The addresses the sweep probes, first to last.
struct SweepRange {
  int16_t first = 1;
  int16_t last = 3;
};

// The range box a range error is about.
enum class SweepRangeBox { From, To };

// The range the From and To texts give, or the box at fault once the user has
// been told what is wrong with it.
struct SweepRangeCheck {
  std::optional<SweepRange> range;
  SweepRangeBox fault = SweepRangeBox::From;
};
SweepRangeCheck CheckSweepRange(const QString& from, const QString& to);

// Where the sweep stands, for the windows that show it.
struct SweepProgress {
  enum class Step {
    Started,         // before the first probe
    Probing,         // `address` is about to be probed
    Answered,        // `address` answered: `found` responders so far
    Probed,          // `done` of `total` addresses probed
    NobodyAfterAll,  // the unit went silent after answering: no responders
    Ended,           // before the closing message
  };
  Step step = Step::Started;
  int16_t address = 0;
  int found = 0;
  int done = 0;
  int total = 0;
};

// Sweeps the range on the open port; `show` hears every step.
void AutoDetectDevices(SweepRange range, const std::function<void(const SweepProgress&)>& show);
