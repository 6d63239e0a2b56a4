/*
 * Builds the fixed-size progress window of the configuration read: a message label, a PictureBox
 * bar drawn through UpdateProgressBar, and a Stop button.
 */
#include "windows/FrmCfgProgress.h"

#include <QLabel>
#include <QPushButton>

#include "base/Globals.h"
#include "windows/OperationStop.h"
#include "windows/PictureBox.h"

FrmCfgProgress::FrmCfgProgress(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("FrmCfgProgress");
  setWindowTitle("Board Configuration");
  setFixedSize(320, 120);
  LblMessage = new QLabel("Reading configuration, please wait ...", this);
  LblMessage->setObjectName("LblMessage");
  LblMessage->setGeometry(12, 10, 296, 24);
  PicProgress = new PictureBox(this);
  PicProgress->setObjectName("PicProgress");
  PicProgress->setGeometry(12, 44, 296, 24);
  BtnStop = new QPushButton(QStringLiteral("Stop"), this);
  BtnStop->setObjectName("BtnStop");
  BtnStop->setGeometry(120, 80, 80, 28);
  OperationStop::DeclareControl(BtnStop, {[] { return true; }});
  // Stop only raises the shared gAbortRequested flag; ending the read is left to the code that
  // checks that flag.
  connect(BtnStop, &QPushButton::clicked, this, [] { gAbortRequested = true; });
}

void FrmCfgProgress::ShowProgress(int16_t step) { UpdateProgressBar(PicProgress, step); }
