#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The timed error window: a message with OK and, during a long operation,
// Abort. It is shown without being modal and closes itself after 10 s.
class FrmError : public QDialog {
  Q_OBJECT
 public:
  explicit FrmError(QWidget* parent = nullptr);

  QLabel* Picture1;
  QLabel* LblError;
  QPushButton* BtnOK;
  QPushButton* BtnAbort;
};

// Shows the message under the title and returns when the user closes the
// window or after 10 s; window events of the whole program run meanwhile.
// Abort is offered while gAbortableOperation is set, except for the title
// "Transducer Error"; pressing it sets gAbortRequested. The OK button reads
// okCaption while this window shows, and "OK" again afterwards. True when the
// window closed itself, no button pressed.
bool ShowErrorWindow(const QString& message, const QString& title, const QString& okCaption = QStringLiteral("OK"));
