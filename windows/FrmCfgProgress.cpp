#include "windows/FrmCfgProgress.h"

#include <QLabel>

#include "windows/PictureBox.h"

FrmCfgProgress::FrmCfgProgress(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("FrmCfgProgress");
  setWindowTitle("Board Configuration");
  setFixedSize(320, 90);
  LblMessage = new QLabel("Reading configuration, please wait ...", this);
  LblMessage->setObjectName("LblMessage");
  LblMessage->setGeometry(12, 10, 296, 24);
  PicProgress = new PictureBox(this);
  PicProgress->setObjectName("PicProgress");
  PicProgress->setGeometry(12, 44, 296, 24);
}
