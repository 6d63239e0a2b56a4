#pragma once
#include <QWidget>

// The coloured vertical caption along the main window's left edge, until the
// side-bar control is hosted here: bar colour, caption colour and caption.
class UnitTypeBar : public QWidget {
  Q_OBJECT
 public:
  explicit UnitTypeBar(QWidget* parent = nullptr);

  void SetLook(const QColor& back, const QColor& fore, const QString& caption);
  QColor BackColor() const { return back_; }
  QColor ForeColor() const { return fore_; }
  QString Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor back_ = Qt::white;
  QColor fore_ = Qt::white;
  QString caption_;
};
