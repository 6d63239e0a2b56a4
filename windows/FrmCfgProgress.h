#pragma once
#include <QWidget>
#include <cstdint>

class QLabel;
class QPushButton;
class PictureBox;

// The progress window of the board-configuration read. Stop asks the read
// to end after the register in hand.
class FrmCfgProgress : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCfgProgress(QWidget* parent = nullptr);

  // One step of the progress bar (0 empties it); lets window events through,
  // which may close and delete this window.
  void ShowProgress(int16_t step);

  QLabel* LblMessage;
  PictureBox* PicProgress;
  QPushButton* BtnStop;
};
