#include "platform/forms/ActivityFrames.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace ActivityFrames {

QPixmap Frame(int index, int size) {
  if (index < 0 || index >= kCount || size <= 0) return {};
  QPixmap pix(size, size);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double r = size / 2.0 - 1.5;
  const QPointF c(size / 2.0, size / 2.0);
  const QRectF disc(c.x() - r, c.y() - r, 2 * r, 2 * r);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(QColor(0x30, 0x30, 0x50));
  p.drawEllipse(disc);

  // The lit part: the half disc on the lit side, with the terminator (an
  // ellipse of half-width r |cos phase|) taken off (crescent) or added (gibbous).
  const double phase = 2 * std::numbers::pi * index / kCount;
  const bool waxing = index <= kCount / 2;
  const double k = std::cos(phase);
  QPainterPath half;
  half.moveTo(c.x(), c.y() - r);
  half.arcTo(disc, 90, waxing ? -180 : 180);
  half.closeSubpath();
  QPainterPath terminator;
  terminator.addEllipse(c, r * std::abs(k), r);
  const QPainterPath lit = k > 0 ? half.subtracted(terminator) : half.united(terminator);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF0, 0xA0));
  if (index != 0) p.drawPath(lit);
  return pix;
}

}  // namespace ActivityFrames
