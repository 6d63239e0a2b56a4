#pragma once
#include <QLabel>

// A label (text or picture) that reports clicks, double clicks, presses,
// releases and pointer movement, as the picture boxes and link labels of the
// launcher and the About window need. Pointer movement is reported without a
// pressed button too.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(QWidget* parent = nullptr);
  explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();
  void doubleClicked();
  void pressed();
  void released();
  void mouseMoved();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The release that ends a double click is no click of its own.
  bool releaseEndsDoubleClick_ = false;
  bool leftPressed_ = false;
};
