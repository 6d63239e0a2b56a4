#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class PictureBox;

// The progress window of the board-configuration read. Stop asks the read
// to end after the register in hand.
class FrmCfgProgress : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCfgProgress(QWidget* parent = nullptr);

  QLabel* LblMessage;
  PictureBox* PicProgress;
  QPushButton* BtnStop;
};
