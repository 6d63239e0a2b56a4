#include "windows/PictureBox.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include "base/Globals.h"

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  canvas_ = QImage(1, 1, QImage::Format_RGB32);
  canvas_.fill(Qt::white);
}

void PictureBox::FillRect(int right, int bottom, const QColor& colour) {
  if (right < 0 || bottom < 0) return;
  FitCanvas();
  QPainter p(&canvas_);
  p.fillRect(QRect(QPoint(0, 0), QPoint(right, bottom)), colour);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, canvas_);
}

void PictureBox::resizeEvent(QResizeEvent*) { FitCanvas(); }

// The canvas follows the box's size (also before the box was ever shown),
// keeping what was drawn.
void PictureBox::FitCanvas() {
  if (canvas_.size() == size().expandedTo(QSize(1, 1))) return;
  QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  grown.fill(Qt::white);
  QPainter p(&grown);
  p.drawImage(0, 0, canvas_);
  p.end();
  canvas_ = grown;
}

void UpdateProgressBar(PictureBox* box, int16_t step) {
  // The user may close the box's window from its title bar while events are
  // processed; a closed window is deleted, so the box is looked at only if it
  // still exists afterwards.
  const QPointer<PictureBox> guard(box);
  QCoreApplication::processEvents();
  if (!guard) return;
  const int w = box->width();
  const int h = box->height();
  if (step == 0) {
    gProgressCount = 0;
    box->FillRect(w - 3, h - 3, QColor(255, 255, 255));
    box->setVisible(true);
  } else {
    // The count is not clamped: a count past the total draws past the edge,
    // which the box clips. Widen before adding so a long run cannot overflow.
    gProgressCount = static_cast<int16_t>(std::clamp<int>(gProgressCount + step, INT16_MIN, INT16_MAX));
    if (gProgressTotal != 0) {
      const int right = static_cast<int>(static_cast<qint64>(w) * gProgressCount / gProgressTotal) - 3;
      box->FillRect(right, h - 3, QColor(255, 0, 0));
    }
  }
  box->repaint();
}
