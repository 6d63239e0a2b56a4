#pragma once
// What the board-configuration live view shows for one analogue output,
// without the window: which register it reads, the needle's percentage and
// the value label's text.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Analogue outputs the live window serves: the dynamic viscometer's window
// 2 or 1 by its second output; the board configuration window 3 on a legacy
// unit, else 2 or 1 likewise.
int16_t LiveOutputCount(bool dynamicWindow);

// The needle's percentage, -1 to 101, for a value on the range lo (4 mA) to
// hi (20 mA): rounded to the nearest whole number, halves to even, and
// limited to -1 (below) and 101 (above). An empty range (lo equal to hi), a
// value that is not a number or a range that gives none counts as below.
int16_t LivePercent(double value, double lo, double hi);

struct LiveOutputShown {
  // A value that could not be read: no needle and no out-of-range mark.
  static constexpr int16_t kNoValue = INT16_MIN;
  int16_t percent = 0;
  // The value label's new text; none leaves it as it is.
  std::optional<QString> label;
};

// One output of the live view with its live quantity code (table set 3):
// -20, -12, -4 a fixed current (needle at 100, 50, 0 %, nothing read, the
// label emptied); 0 no live quantity (needle at 0 %, nothing read, label
// emptied); otherwise the code's register is read (a failed read: kNoValue
// and the label emptied) (register 259 for the
// second output of the dynamic viscometer's window). In simulation the value
// is scattered by (99 + 3 r) / 100 with r = random() in [0, 1).
LiveOutputShown ReadLiveOutput(int16_t code, float lo, float hi, bool dynamicWindow, int k,
                               const std::function<double()>& random);
