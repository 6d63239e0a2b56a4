/*
 * Builds the orange, fixed-size notice with one centred bold label and keeps a give-up timer
 * beside it. A caller starts the wait with BeginTiming, polls TimeToGiveUp while it waits, and
 * calls EndTiming once the board answers. The timer's tick stops the timer before raising the
 * flag, so it fires at most once for each BeginTiming.
 */
#include "app/frmForkInStartupWarning.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Twips.h"

frmForkInStartupWarning::frmForkInStartupWarning(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("frmForkInStartupWarning"));
  setWindowTitle(QString());
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 128, 0));
  p.setColor(QPalette::WindowText, Qt::white);
  setPalette(p);

  Label1 = new QLabel(QStringLiteral("FORK BASEBOARD SOFTWARE IS INITIALISING - PLEASE WAIT"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(15.75);
  font.setBold(true);
  Label1->setFont(font);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  setFixedSize(Twips::Size(7200, 1500));

  tmrGiveUp = new QTimer(this);
  tmrGiveUp->setObjectName(QStringLiteral("tmrGiveUp"));
  tmrGiveUp->setInterval(kGiveUpMs);
  connect(tmrGiveUp, &QTimer::timeout, this, &frmForkInStartupWarning::tmrGiveUp_Timer);
}

void frmForkInStartupWarning::BeginTiming() {
  // Cleared before the timer starts, so a flag left over from an earlier timeout cannot end the
  // new wait at once.
  bGiveUp_ = false;
  tmrGiveUp->start();
}

void frmForkInStartupWarning::EndTiming() { tmrGiveUp->stop(); }

void frmForkInStartupWarning::tmrGiveUp_Timer() {
  tmrGiveUp->stop();
  bGiveUp_ = true;
}
