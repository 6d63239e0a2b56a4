/*
 * Sets one colour for the palette's WindowText, Text and ButtonText roles, then reapplies the
 * palette to the widget.
 */
#include "platform/forms/TextColour.h"

#include <QPalette>
#include <QWidget>

void SetTextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::Text, colour);
  p.setColor(QPalette::ButtonText, colour);
  w->setPalette(p);
}
