#include "platform/ClickableLabel.h"

#include <QMouseEvent>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setMouseTracking(true);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
  emit pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  emit released();
  const bool wasPressed = leftPressed_ && event->button() == Qt::LeftButton;
  if (event->button() == Qt::LeftButton) leftPressed_ = false;
  if (releaseEndsDoubleClick_) {
    releaseEndsDoubleClick_ = false;
    return;
  }
  // A click is a press and release of the left button over the control, as
  // with a command button; the pointer is captured between the two.
  if (wasPressed && rect().contains(event->position().toPoint())) emit clicked();
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click brings no second press, only the double click itself.
  event->accept();
  if (event->button() == Qt::LeftButton) {
    releaseEndsDoubleClick_ = true;
    emit doubleClicked();
  }
}

void ClickableLabel::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  emit mouseMoved();
}
