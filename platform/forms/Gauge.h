#pragma once
#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>

// The needle of a half-dial gauge for a percentage -1 to 101 (-1 below the
// range, lying on 0 %; 101 above it, lying on 100 %): 0 % points left, 50 %
// straight up, 100 % right. The pivot sits centred 4 units above the bottom
// edge; the needle is three lines, the centre one thickened one unit to the
// left and one unit down. Width and height are in the units drawn in. A
// percentage further out lies on the end stop as -1 or 101 do.
struct GaugeNeedle {
  QPoint pivot;
  QPoint tip;
  std::array<std::array<QPoint, 2>, 3> lines;
};
GaugeNeedle NeedleGeometry(int width, int height, int16_t percent);

// A gauge picture: a white half dial with tick marks on grey, drawn to the
// widget's size, and the needle of the last SetPercent (none until then, and
// none after ClearNeedle).
//
//   auto* gge = new Gauge(form);
//   gge->setObjectName("GgeAnalogue_0");
//   gge->setGeometry(Twips::Rect(left, top, 990, 510));
//   gge->SetPercent(50);
class Gauge : public QWidget {
  Q_OBJECT
 public:
  static constexpr int16_t kNoNeedle = INT16_MIN;

  explicit Gauge(QWidget* parent = nullptr);

  void SetPercent(int16_t percent);
  void ClearNeedle();
  // The percentage the needle shows, or kNoNeedle.
  int16_t Percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int16_t percent_ = kNoNeedle;
};
