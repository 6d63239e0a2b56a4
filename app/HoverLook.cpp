/*
 * Underlines a label in blue while it is highlighted, and restores black, un-underlined text
 * otherwise.
 */
#include "app/HoverLook.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

void SetHoverLook(QLabel* label, bool highlighted) {
  QFont f = label->font();
  f.setUnderline(highlighted);
  label->setFont(f);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, highlighted ? QColor(0, 0, 255) : QColor(0, 0, 0));
  label->setPalette(p);
}
