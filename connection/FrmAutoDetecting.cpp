/*
 * The progress window of the slave-address sweep. ApplySweep takes each SweepProgress step:
 * Started blanks the label, whitens the bar and shows the window at once; Probing shows the
 * address; Probed fills the bar in red for the addresses done. Cancel only sets the global cancel
 * flag, which the sweep reads before each address. Each change is painted at once, because the
 * pauses of the probes let nothing paint.
 */
#include "connection/FrmAutoDetecting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Globals.h"
#include "connection/AutoDetectDevices.h"
#include "platform/PaintNow.h"
#include "windows/OperationStop.h"
#include "windows/PictureBox.h"

FrmAutoDetecting::FrmAutoDetecting(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FrmAutoDetecting"));
  setWindowTitle(QStringLiteral("Auto Detect Boards"));

  Label1 = new QLabel(QStringLiteral("Interrogating slave address "), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  LblSlave = new QLabel(this);
  LblSlave->setObjectName(QStringLiteral("LblSlave"));
  QPalette red = LblSlave->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  LblSlave->setPalette(red);
  QFont bold = LblSlave->font();
  bold.setBold(true);
  LblSlave->setFont(bold);
  LblSlave->setMinimumWidth(40);

  PicProgress = new PictureBox(this);
  PicProgress->setObjectName(QStringLiteral("PicProgress"));
  PicProgress->setFixedSize(240, 18);

  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // The sweep stops before its next address and clears the flag itself.
  // The found units are connected to afterwards: the line goes on.
  OperationStop::DeclareControl(BtnCancel, {[] { return true; }, false});
  connect(BtnCancel, &QPushButton::clicked, this, [] { gAutoDetectCancelled = true; });

  auto* line = new QHBoxLayout;
  line->addWidget(Label1);
  line->addWidget(LblSlave);
  line->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addWidget(PicProgress);
  layout->addWidget(BtnCancel, 0, Qt::AlignHCenter);
  // The window is fixed to the size its layout asks for, so the bar keeps its 240 by 18 pixels.
  setFixedSize(sizeHint());
}

int FrmAutoDetecting::BarWidth() const { return PicProgress->width() - 2; }

int FrmAutoDetecting::BarHeight() const { return PicProgress->height(); }

void FrmAutoDetecting::StartProgress() {
  LblSlave->clear();
  // The white fill reaches the same right edge that a full red bar reaches, BarWidth() - 1, so a
  // finished sweep covers the whole white area.
  PicProgress->FillRect(BarWidth() - 1, BarHeight() - 3, QColor(255, 255, 255));
  PaintNow(this);
}

void FrmAutoDetecting::ShowAddress(int address) {
  LblSlave->setText(QString::number(address));
  PaintNow(LblSlave);
}

void FrmAutoDetecting::ApplySweep(const SweepProgress& progress) {
  switch (progress.step) {
    case SweepProgress::Step::Started:
      StartProgress();
      // Seen whole before the first pause, which lets nothing paint.
      ShowAndPaintNow(this);
      break;
    case SweepProgress::Step::Probing: ShowAddress(progress.address); break;
    case SweepProgress::Step::Probed: ShowProgress(progress.done, progress.total); break;
    default: break;
  }
}

void FrmAutoDetecting::ShowProgress(int done, int total) {
  // Guards the division below: an empty or negative total leaves the bar as it is.
  if (total <= 0) return;
  // The 64-bit product cannot overflow. With a bar width of 238, 1 of 3 addresses done gives 1 *
  // 238 / 3 - 1 = 78, and 3 of 3 gives 237.
  const int right = static_cast<int>(static_cast<qint64>(done) * BarWidth() / total) - 1;
  PicProgress->FillRect(right, BarHeight() - 3, QColor(255, 0, 0));
}
