#pragma once
#include <QColor>
#include <QWidget>

// The forms runtime's shape control: a rectangle or an oval (a lamp), filled
// with FillColor and outlined with BorderColor, over the widget's geometry.
//
//   auto* shp = new FilledShape(FilledShape::Kind::Rectangle, Qt::red, form);
//   shp->setObjectName("ShpAlarm_0");
//   shp->setGeometry(Twips::Rect(left, top, 135, 135));
class FilledShape : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Rectangle, Oval };

  FilledShape(Kind kind, const QColor& fill, QWidget* parent = nullptr);

  QColor FillColor() const { return fill_; }
  void SetFillColor(const QColor& fill);
  // Transparent (the default) draws no outline.
  void SetBorderColor(const QColor& border);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  QColor fill_;
  QColor border_ = Qt::transparent;
};

// The forms runtime's line control: a line between two points given in the
// parent's pixels (use Twips::Point for designed positions). The widget
// covers just the line's bounding box and lets mouse events through.
//
//   auto* line = new LineShape(Twips::Point(120, 600), Twips::Point(8400, 600), form);
//   line->setObjectName("Line1");
class LineShape : public QWidget {
  Q_OBJECT
 public:
  LineShape(QPoint from, QPoint to, QWidget* parent = nullptr, const QColor& color = Qt::black, int width = 1);

  void SetEnds(QPoint from, QPoint to);
  QPoint From() const { return from_; }
  QPoint To() const { return to_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPoint from_, to_;
  QColor color_;
  int width_;
};
