/*
 * A plain widget that fills itself with the back colour and draws the caption in bold 10-point
 * type, turned to read upward.
 */
#include "app/UnitTypeBar.h"

#include <QPainter>

UnitTypeBar::UnitTypeBar(QWidget* parent) : QWidget(parent) {}

void UnitTypeBar::SetLook(const QColor& back, const QColor& fore, const QString& caption) {
  back_ = back;
  fore_ = fore;
  caption_ = caption;
  update();
}

void UnitTypeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), back_);
  if (caption_.isEmpty()) return;
  // Read from bottom to top, starting near the foot of the bar.
  p.setPen(fore_);
  QFont f = font();
  f.setBold(true);
  f.setPointSizeF(10);
  p.setFont(f);
  // After this turn x runs up the bar, so the text box is height()-16 long with 8 of margin at
  // each end.
  p.translate(0, height());
  p.rotate(-90);
  p.drawText(QRect(8, 0, height() - 16, width()), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}
