#pragma once
// The live graph's strip chart without widgets: the limits set around the
// graphed quantity's value, the trace of the values plotted since the last
// restart, and the lines that draw it on a 400 x 134 pixel plot.
#include <QLine>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct LiveDisplayForm;

class LiveGraph {
 public:
  static constexpr int kPlotWidth = 400;
  static constexpr int kLastX = 390;    // the newest point stands at most here
  static constexpr int kBottom = 134;   // y of the lower limit; 0 is the higher one
  static constexpr int kScroll = 40;    // a full trace moves this far left

  // New limits around the value: plus and minus `amount` percent of it, or
  // plus and minus `amount` itself; equal bounds are moved one apart, and
  // the larger bound is the higher limit. No value keeps the limits.
  void SetScale(std::optional<double> value, bool percent, double amount);
  float Min() const { return min_; }
  float Max() const { return max_; }
  // The limits as the labels show them.
  QString LowerText() const;
  QString HigherText() const;

  // Adds a value at the next x and advances it; a full trace scrolls left.
  void Plot(const QVariant& value);
  // The next point goes to x 0; the points stored stay but are not drawn.
  void Restart() { x_ = 0; }
  // Points across the plot (400, 200, 100 or 50): the trace restarts.
  void SetPoints(int16_t points);
  int16_t Points() const { return points_; }
  int Step() const { return kPlotWidth / points_; }

  int X() const { return x_; }
  int LastY() const { return lastY_; }
  // The lines of the trace from x 0 to the newest point.
  std::vector<QLine> Lines() const;

 private:
  float min_ = 0;
  float max_ = 0;
  int16_t points_ = 100;
  int x_ = 0;
  int lastY_ = 0;
  std::array<int16_t, kPlotWidth> y_{};
};

// The graphed slot's value: while the display runs, the number its value
// label shows; otherwise a read of the slot's register from its row's device,
// past the register pool (nullopt when the read fails).
std::optional<double> GraphSlotValue(const LiveDisplayForm& form, int slot, bool running);

// A percentage box left: an empty box becomes "10"; true when its value is
// outside 1 to 100 (the range message is due and the focus goes back).
bool PercentOutOfRange(QString& text);
