#include "platform/forms/HyperlinkLabel.h"

#include <QEvent>

HyperlinkLabel::HyperlinkLabel(QWidget* parent) : ClickableLabel(parent) {
  setTextFormat(Qt::PlainText);
  applyLook();
}

void HyperlinkLabel::changeEvent(QEvent* event) {
  ClickableLabel::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) applyLook();
}

// A disabled label neither looks nor acts like a link. QWidget delivers no
// mouse event to a disabled widget, so the click needs no test of its own.
void HyperlinkLabel::applyLook() {
  setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QPalette p = palette();
  p.setColor(QPalette::Active, QPalette::WindowText, Qt::blue);
  p.setColor(QPalette::Inactive, QPalette::WindowText, Qt::blue);
  p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
  setPalette(p);
}
