/*
 * Shows a fixed-size dialog with eight port buttons. A click stores the port number; OK only
 * hides, while Cancel, Escape and the title bar's close set 0 and hide. RunModal uses exec unless
 * a runner has been installed.
 */
#include "connection/dlgChoosePort.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// A function-local static that is empty until SetModalRunner stores a function.
dlgChoosePort::ModalRunner& modalRunner() {
  static dlgChoosePort::ModalRunner runner;
  return runner;
}
}  // namespace

dlgChoosePort::dlgChoosePort(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("dlgChoosePort"));
  setWindowTitle(QStringLiteral("Choose Port"));

  auto* grid = new QGridLayout(this);
  auto* label = new QLabel(QStringLiteral("Open which port?"), this);
  label->setObjectName(QStringLiteral("Label1"));
  grid->addWidget(label, 0, 0, 1, 2);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));

  // COM1 to COM4 in the left column, COM5 to COM8 in the right one.
  for (int i = 0; i < 8; ++i) {
    auto* button = new QRadioButton(QStringLiteral("COM%1").arg(i + 1), this);
    button->setObjectName(QStringLiteral("btnCOM%1").arg(i + 1));
    grid->addWidget(button, 1 + i % 4, i / 4);
    const auto port = static_cast<int16_t>(i + 1);
    // The port is captured by value, so each button stores its own number from 1 to 8.
    connect(button, &QRadioButton::clicked, this, [this, port] { iChosenPort = port; });
    btnCOM[i] = button;
  }
  grid->addWidget(OKButton, 1, 2);
  grid->addWidget(CancelButton, 2, 2);
  setTabOrder(OKButton, CancelButton);

  // OK only hides; the caller reads the choice afterwards through GetChosenPort.
  connect(OKButton, &QPushButton::clicked, this, [this] { hide(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    // Cancel resets the result to 0 but leaves the checked button as it was.
    iChosenPort = 0;
    hide();
  });

  // COM1 is both checked and recorded, so pressing OK at once gives 1.
  btnCOM[0]->setChecked(true);
  iChosenPort = 1;
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void dlgChoosePort::reject() { CancelButton->click(); }

void dlgChoosePort::closeEvent(QCloseEvent* event) {
  // Kept alive, so that its selection stays; closing chooses nothing.
  event->ignore();
  // Cancel sets 0 and hides, so closing from the title bar gives no port.
  reject();
}

// With a runner installed, it alone runs the dialog; otherwise exec runs the real modal loop.
void dlgChoosePort::RunModal(dlgChoosePort& dialog) {
  if (modalRunner()) {
    modalRunner()(dialog);
    return;
  }
  dialog.exec();
}

void dlgChoosePort::SetModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }
