#pragma once
#include <QWidget>

class QLabel;
class PictureBox;

// The progress window of the board-configuration read.
class FrmCfgProgress : public QWidget {
  Q_OBJECT
 public:
  explicit FrmCfgProgress(QWidget* parent = nullptr);

  QLabel* LblMessage;
  PictureBox* PicProgress;
};
