#include "windows/FrmPleaseWait.h"

#include <QLabel>

FrmPleaseWait::FrmPleaseWait(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName("FrmPleaseWait");
  setWindowTitle("Working...");
  LblInfo = new QLabel(this);
  LblInfo->setObjectName("LblInfo");
  QFont bold = LblInfo->font();
  bold.setBold(true);
  LblInfo->setFont(bold);
  LblInfo->setAlignment(Qt::AlignCenter);
  LblInfo->setWordWrap(true);
  resize(300, 73);
}

void FrmPleaseWait::resizeEvent(QResizeEvent*) { LblInfo->setGeometry(rect().adjusted(12, 8, -12, -8)); }
