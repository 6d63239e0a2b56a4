#pragma once
#include <QImage>
#include <QWidget>

// A picture box that keeps what is drawn into it (a persistent canvas the
// size of the box), as the progress bar needs.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Fills the rectangle from (0, 0) to (right, bottom), both inclusive, in
  // pixels; nothing for an empty or negative extent.
  void FillRect(int right, int bottom, const QColor& colour);
  const QImage& Canvas() const { return canvas_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitCanvas();
  QImage canvas_;
};

// Draws one step of the progress bar in the box. Step 0 resets
// gProgressCount, blanks the bar and makes the box visible; any other step
// adds to gProgressCount and fills the bar in red up to
// width x gProgressCount / gProgressTotal. Processes pending window events
// first. A total of 0 draws nothing. A box whose window is closed (and so
// deleted) meanwhile is left alone; a caller that runs many steps holds the
// box in a QPointer, which then passes null.
void UpdateProgressBar(PictureBox* box, int16_t step);
