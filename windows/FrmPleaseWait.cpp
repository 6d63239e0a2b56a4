/*
 * A wait window with a title bar and one bold label that fills it inside a margin; SetMessage sets
 * its height from twips and its text, and each resize refits the label.
 */
#include "windows/FrmPleaseWait.h"

#include <QLabel>

#include "platform/Twips.h"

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

void FrmPleaseWait::SetMessage(const QString& text, int heightTwips) {
  resize(width(), Twips::ToPixels(heightTwips));
  LblInfo->setText(text);
}

// Each resize, SetMessage's included, sets the label to the window less 12 px on each side and 8
// px top and bottom: the first 300x73 window gives a 276x57 label.
void FrmPleaseWait::resizeEvent(QResizeEvent*) { LblInfo->setGeometry(rect().adjusted(12, 8, -12, -8)); }
