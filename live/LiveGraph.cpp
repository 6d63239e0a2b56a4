/*
 * Computes the strip chart's limits and trace heights from plain values, with no widgets involved.
 * SetScale sets min_ and max_; Plot maps each value between them to a y, where max_ is 0 and min_
 * is kBottom, stores it at x_ and advances x_ by Step(); Lines then joins the stored points below
 * x_. SetPoints and Restart put x_ back to 0, so the trace starts again at the left.
 */
#include "live/LiveGraph.h"

#include <cmath>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "device/CDatabase.h"
#include "live/LiveDisplay.h"
#include "live/SlaveAddressScope.h"
#include "platform/Auxlib.h"
#include "base/VbNumber.h"

namespace {
constexpr int16_t kLimitDecimals = 4;
constexpr double kHundred = 100;
}  // namespace

void LiveGraph::SetScale(std::optional<double> value, bool percent, double amount) {
  if (!value) return;
  const double v = *value;
  // Example: value 50 with 10 percent gives 45 and 55; with an absolute amount of 2 it gives 48
  // and 52. A negative value with a percent gives a above b, hence the max and min below.
  double a = percent ? v * (kHundred - amount) / kHundred : v - amount;
  double b = percent ? v * (kHundred + amount) / kHundred : v + amount;
  // A zero amount, or a zero value with a percent, gives equal bounds: for 0 they become 1 and -1,
  // and max/min then order them.
  if (a == b) {
    a += 1;
    b -= 1;
  }
  max_ = static_cast<float>(std::max(a, b));
  min_ = static_cast<float>(std::min(a, b));
}

QString LiveGraph::LowerText() const { return FormatNumberByCode(static_cast<double>(min_), kLimitDecimals); }

QString LiveGraph::HigherText() const { return FormatNumberByCode(static_cast<double>(max_), kLimitDecimals); }

void LiveGraph::Plot(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  // A non-numeric, NaN or infinite value leaves lastY_ as it was, so the trace repeats the
  // previous height.
  if (v && std::isfinite(*v)) {
    if (*v < min_)
      lastY_ = kBottom;
    else if (*v > max_)
      lastY_ = 0;
    else if (max_ > min_)
      lastY_ = static_cast<int>(std::nearbyint(kBottom - (*v - min_) / (static_cast<double>(max_) - min_) * kBottom));
  }
  y_[x_] = static_cast<int16_t>(lastY_);
  x_ += Step();
  // With 100 points the step is 4; after x 388 comes 392, past 390, so every point moves 40 left
  // and x_ becomes 352. The tail entries are left stale, but they stand at or past x_ and are not
  // drawn.
  if (x_ > kLastX) {
    std::copy(y_.begin() + kScroll, y_.end(), y_.begin());
    x_ -= kScroll;
  }
}

void LiveGraph::SetPoints(int16_t points) {
  // Any other count is ignored and leaves the trace as it is; these four divide 400 evenly, giving
  // steps of 1, 2, 4 or 8.
  if (points != 400 && points != 200 && points != 100 && points != 50) return;
  points_ = points;
  x_ = 0;
}

std::vector<QLine> LiveGraph::Lines() const {
  // x_ is where the next point goes: the newest stands one step before it.
  std::vector<QLine> lines;
  const int step = Step();
  // Both ends of each line lie below x_ and inside the plot, so only stored points are joined and
  // y_ is never indexed past its end.
  for (int x = 0; x + step < x_ && x + step < kPlotWidth; x += step) lines.emplace_back(x, y_[x], x + step, y_[x + step]);
  return lines;
}

std::optional<double> GraphSlotValue(const LiveDisplayForm& form, int slot, bool running) {
  if (slot < 0 || slot >= kLiveSlots) return std::nullopt;
  if (running) return Auxlib::IntlVal(form.value[slot]);
  const double address = Auxlib::IntlVal(form.slave[RowOfSlot(slot)]);
  SlaveAddressScope device(static_cast<int>(address));
  // From the device itself: at Start the register is pooled already but the
  // pool has not been refreshed yet, so its pooled value is still 0.
  const QVariant v = gDatabase().GetValue(gLiveRegister[slot], true);
  if (v.isNull() || !v.isValid()) return std::nullopt;
  return ToDouble(v);
}

bool PercentOutOfRange(QString& text) {
  // The caller's text itself is rewritten, so the box shows the default.
  if (text.isEmpty()) text = QStringLiteral("10");
  const double p = Auxlib::IntlVal(text);
  return p < 1 || p > kHundred;
}
