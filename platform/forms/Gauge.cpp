#include "platform/forms/Gauge.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Rounds halves to the even neighbour, as the forms runtime converts numbers.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

GaugeNeedle NeedleGeometry(int width, int height, int16_t percent) {
  // Further out than below or above the range still lies on the end stop.
  percent = std::clamp<int16_t>(percent, -1, 101);
  double degrees;
  if (percent == -1) {
    degrees = 180;
  } else if (percent == 101) {
    degrees = 0;
  } else {
    degrees = 180 - static_cast<int16_t>(percent * 180) / 100.0;
  }
  const float radians = static_cast<float>(degrees * 3.1415926535 / 180);
  const int cx = RoundEven(width / 2.0);
  const int cy = RoundEven(height - 4.0);
  const int x = RoundEven(std::cos(radians) * (cx - 3) + cx);
  const int y = RoundEven(cy - std::sin(radians) * (cy - 3));
  GaugeNeedle n;
  n.pivot = {cx, cy};
  n.tip = {x, y};
  n.lines = {{{QPoint(cx, cy), QPoint(x, y)},
              {QPoint(cx - 1, cy), QPoint(x - 1, y)},
              {QPoint(cx, cy + 1), QPoint(x, y + 1)}}};
  return n;
}

Gauge::Gauge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void Gauge::SetPercent(int16_t percent) {
  percent_ = percent;
  update();
}

void Gauge::ClearNeedle() {
  percent_ = kNoNeedle;
  update();
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
  p.setRenderHint(QPainter::Antialiasing, true);
  // The dial: the upper half of an ellipse round the needle's pivot, reaching
  // as far as the needle's tip does.
  const GaugeNeedle up = NeedleGeometry(width(), height(), 50);
  const int rx = up.pivot.x() - 3 + 1;
  const int ry = up.pivot.y() - 3 + 1;
  const QRectF dial(up.pivot.x() - rx, up.pivot.y() - ry, 2.0 * rx, 2.0 * ry);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawChord(dial, 0, 180 * 16);
  // Ticks every 10 %, longer at 0, 50 and 100 %.
  for (int16_t pct = 0; pct <= 100; pct += 10) {
    const GaugeNeedle n = NeedleGeometry(width(), height(), pct);
    const double len = (pct % 50 == 0) ? 0.3 : 0.15;
    const QPointF tip = n.tip;
    const QPointF inner = tip + (QPointF(n.pivot) - tip) * len;
    p.drawLine(inner, tip);
  }
  if (percent_ == kNoNeedle) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  for (const auto& line : NeedleGeometry(width(), height(), percent_).lines) p.drawLine(line[0], line[1]);
}
