#include "app/FrmVNLmain.h"

#include <QCloseEvent>

#include "app/AppTitle.h"
#include "app/Shutdown.h"

FrmVNLmain::FrmVNLmain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FrmVNLmain"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  setCentralWidget(new QWidget(this));
}

void FrmVNLmain::closeEvent(QCloseEvent* event) {
  // The window never closes by itself: either the process ends or it stays.
  event->ignore();
  ConfirmExit();
}
