/*
 * Paints the forms runtime's shape and line controls with QPainter. Each setter stores its value
 * and calls update, so paintEvent redraws from the stored fields.
 */
#include "platform/forms/Shapes.h"

#include <QPainter>
#include <algorithm>

FilledShape::FilledShape(Kind kind, const QColor& fill, QWidget* parent)
    : QWidget(parent), kind_(kind), fill_(fill) {}

void FilledShape::SetFillColor(const QColor& fill) {
  fill_ = fill;
  update();
}

void FilledShape::SetBorderColor(const QColor& border) {
  border_ = border;
  update();
}

void FilledShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(border_.alpha() ? QPen(border_, 1) : QPen(Qt::NoPen));
  p.setBrush(fill_);
  // An outline shrinks the rectangle by one pixel on the right and bottom, which keeps the 1-pixel
  // pen inside the widget.
  const QRect r = border_.alpha() ? rect().adjusted(0, 0, -1, -1) : rect();
  if (kind_ == Kind::Oval) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawEllipse(r);
  } else {
    p.drawRect(r);
  }
}

LineShape::LineShape(QPoint from, QPoint to, QWidget* parent, const QColor& color, int width)
    : QWidget(parent), color_(color), width_(width) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  SetEnds(from, to);
}

void LineShape::SetEnds(QPoint from, QPoint to) {
  from_ = from;
  to_ = to;
  const int pad = width_;
  // Pads the ends' bounding box by the pen width. For example, ends (10,5) and (50,5) with width 3
  // give x 9, y 4 and a size of 43x3.
  setGeometry(std::min(from.x(), to.x()) - pad / 2, std::min(from.y(), to.y()) - pad / 2,
              std::abs(from.x() - to.x()) + pad, std::abs(from.y() - to.y()) + pad);
  update();
}

void LineShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(color_, width_, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(from_ - pos(), to_ - pos());
}
