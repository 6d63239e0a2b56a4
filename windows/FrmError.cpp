#include "windows/FrmError.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThread>

#include "base/Globals.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "windows/OperationStop.h"
#include "windows/Windows.h"

namespace {
constexpr double kShowSeconds = 10.0;
}

FrmError::FrmError(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmError");
  setWindowTitle(" ");
  setFixedSize(420, 150);
  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  Picture1->setGeometry(12, 12, 32, 32);
  LblError = new QLabel(this);
  LblError->setObjectName("LblError");
  QFont bold = LblError->font();
  bold.setBold(true);
  LblError->setFont(bold);
  LblError->setWordWrap(true);
  LblError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LblError->setGeometry(56, 12, 352, 88);
  BtnOK = new QPushButton("OK", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(120, 110, 80, 26);
  BtnAbort = new QPushButton("Abort", this);
  BtnAbort->setObjectName("BtnAbort");
  BtnAbort->setGeometry(220, 110, 80, 26);
  // Enter presses the default button, OK, wherever the focus is; the focus
  // does not move the default (Space presses the focused button).
  BtnOK->setAutoDefault(false);
  BtnAbort->setAutoDefault(false);
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &QWidget::hide);
  // Closed, the window is answered as by OK.
  OperationStop::DeclareControl(BtnAbort, {[] { return true; }, true, false});
  connect(BtnAbort, &QPushButton::clicked, this, [this] {
    gAbortRequested = true;
    hide();
  });
}

bool ShowErrorWindow(const QString& message, const QString& title, const QString& okCaption) {
  const bool hourglass = Cursor::IsHourglass();
  Cursor::SetDefault();
  QPointer<FrmError> window = &Window<FrmError>();
  window->setWindowTitle(title);
  window->LblError->setText(message);
  window->BtnOK->setText(okCaption);
  window->BtnAbort->setEnabled(title != QLatin1String("Transducer Error") && gAbortableOperation);
  // Each window starts on OK, whatever was pressed in an earlier one. Shown
  // again, it keeps its old place in the stack: raised, it comes in front of
  // the operation's window, whose work it holds.
  window->show();
  window->raise();
  window->activateWindow();
  window->BtnOK->setFocus(Qt::OtherFocusReason);
  window->repaint();
  QCoreApplication::processEvents();

  // Counted on the time of day; when midnight passes the count starts again.
  double start = Clock::Timer();
  bool timedOut = false;
  while (window && window->isVisible()) {
    const double now = Clock::Timer();
    if (now < start) start = now;
    timedOut = now - start >= kShowSeconds;
    if (timedOut) break;
    QCoreApplication::processEvents();
    Clock::MonotonicMs();  // lets a test clock move on
    QThread::usleep(2000);
  }
  gLockSeenSlave = 0;
  if (window) {
    window->hide();
    window->BtnOK->setText(QStringLiteral("OK"));
  }
  if (hourglass) Cursor::SetHourglass();
  return timedOut;
}
