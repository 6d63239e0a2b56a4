/*
 * Builds a non-modal dialog for sending one typed message through the comms manager and showing
 * its reply and the checksum byte pairs of both directions. Transmit passes the text and the
 * Hex/Decimal choice to SendModbusMessageFromText, and in simulation mode it shows fixed values
 * instead. The window can open a port of its own through the port chooser. It remembers that
 * opening as a flag plus the comms manager's opening count, so it only ever closes its own
 * opening. The port controls are refreshed on show, on activation and after each open or close,
 * and OK, Escape and the title bar's close all release a port opened here.
 */
#include "connection/FrmDirect.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>
#include <array>

#include "base/Globals.h"
#include "connection/dlgChoosePort.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "platform/Dialogs.h"
#include "platform/forms/DesignedForm.h"
#include "windows/Windows.h"

namespace {

// Indicator fill: bright green while the port is open, dark green while it is closed.
const QColor kPortOpenColour(0, 255, 0);
const QColor kPortClosedColour(0, 128, 0);
// Shown when the send succeeded but the reply text came back empty.
const QString kNoReply = QStringLiteral("(NO REPLY)");

// Turns letters a to z into A to Z as they are typed; accepts everything.
class UpperCaseLetters : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites each ASCII lower-case letter in place, so "0a ff" becomes "0A FF". Every other
  // character, including non-ASCII ones, is left as it is, and Acceptable is always returned, so
  // typing is never refused.
  State validate(QString& input, int&) const override {
    for (QChar& c : input)
      if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return Acceptable;
  }
};

// The button is only parented here; the caller's layout must add it for it to be placed.
QRadioButton* NamedOption(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QRadioButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Builds and lays out every widget, fixes the size at the size hint, centres the window on the
// primary screen and finally syncs the port controls, since another window may already have the
// port open.
FrmDirect::FrmDirect(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("FrmDirect"));
  setWindowTitle(QStringLiteral("Direct Communications"));
  setModal(false);

  shpPortOpen = new QFrame(this);
  shpPortOpen->setObjectName(QStringLiteral("shpPortOpen"));
  shpPortOpen->setFixedSize(16, 16);
  shpPortOpen->setAutoFillBackground(true);
  lblPortOpenLegend = NamedLabel(this, "lblPortOpenLegend", QStringLiteral("Port open"));
  btnOpenClosePort = new QPushButton(QStringLiteral("Open Port Manually"), this);
  btnOpenClosePort->setObjectName(QStringLiteral("btnOpenClosePort"));
  // Not auto-default, so giving it focus does not make it the button that Enter presses.
  btnOpenClosePort->setAutoDefault(false);

  Label1 = NamedLabel(this, "Label1", QStringLiteral("Sequence to transmit/command: "));
  TxtTransmit = new QLineEdit(this);
  TxtTransmit->setObjectName(QStringLiteral("TxtTransmit"));
  // The validator is parented to the line edit, which owns it.
  TxtTransmit->setValidator(new UpperCaseLetters(TxtTransmit));
  Label2 = NamedLabel(this, "Label2", QStringLiteral("Checksum:"));
  LblChecksum = NamedLabel(this, "LblChecksum", QStringLiteral("B4, 36"));
  Label3 = NamedLabel(this, "Label3", QStringLiteral("Sequence received: "));
  TxtReceived = new QLineEdit(this);
  TxtReceived->setObjectName(QStringLiteral("TxtReceived"));
  TxtReceived->setReadOnly(true);
  LblReturnChecksum = NamedLabel(this, "LblReturnChecksum", QStringLiteral("B4, 36"));

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  BtnHex = NamedOption(Frame1, "BtnHex", QStringLiteral("Hex"));
  BtnDecimal = NamedOption(Frame1, "BtnDecimal", QStringLiteral("Decimal"));
  // Hex is checked at start, so typed text is parsed, and checksums are shown, in hexadecimal
  // until Decimal is picked.
  BtnHex->setChecked(true);
  auto* base = new QVBoxLayout(Frame1);
  base->addWidget(BtnHex);
  base->addWidget(BtnDecimal);

  Frame2 = new QGroupBox(QStringLiteral("FLOAT/UNFLOAT"), this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  BtnBIGend = NamedOption(Frame2, "BtnBIGend", QStringLiteral("Big-Endian"));
  BtnLITTLEend = NamedOption(Frame2, "BtnLITTLEend", QStringLiteral("Little-Endian"));
  BtnBIGend->setChecked(true);
  auto* order = new QVBoxLayout(Frame2);
  order->addWidget(BtnBIGend);
  order->addWidget(BtnLITTLEend);

  BtnTransmit = new QPushButton(QStringLiteral("Transmit"), this);
  BtnTransmit->setObjectName(QStringLiteral("BtnTransmit"));
  // Transmit is the default button, so Enter in the message box sends.
  BtnTransmit->setDefault(true);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setAutoDefault(false);

  // Row 0 holds the port strip across three columns, rows 1 to 4 hold the labels and fields, row 5
  // holds the two option groups, and column 2 holds the buttons across rows 1 to 5.
  auto* grid = new QGridLayout(this);
  auto* port = new QHBoxLayout;
  port->addWidget(shpPortOpen);
  port->addWidget(lblPortOpenLegend);
  port->addStretch();
  port->addWidget(btnOpenClosePort);
  grid->addLayout(port, 0, 0, 1, 3);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(TxtTransmit, 1, 1);
  grid->addWidget(Label2, 2, 0);
  grid->addWidget(LblChecksum, 2, 1);
  grid->addWidget(Label3, 3, 0);
  grid->addWidget(TxtReceived, 3, 1);
  grid->addWidget(LblReturnChecksum, 4, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(Frame1);
  options->addWidget(Frame2);
  grid->addLayout(options, 5, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BtnTransmit);
  buttons->addWidget(BtnOK);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 2, 5, 1);
  TxtTransmit->setMinimumWidth(260);

  setTabOrder(TxtTransmit, BtnTransmit);
  setTabOrder(BtnTransmit, BtnOK);
  setTabOrder(BtnOK, BtnHex);
  setTabOrder(BtnHex, BtnDecimal);
  setTabOrder(BtnDecimal, BtnBIGend);
  setTabOrder(BtnBIGend, BtnLITTLEend);
  setTabOrder(BtnLITTLEend, TxtReceived);
  setTabOrder(TxtReceived, btnOpenClosePort);

  connect(BtnTransmit, &QPushButton::clicked, this, &FrmDirect::Transmit);
  connect(btnOpenClosePort, &QPushButton::clicked, this, &FrmDirect::OpenOrClosePort);
  connect(BtnOK, &QPushButton::clicked, this, &FrmDirect::OK);

  // This must come after every widget is in the layout, or the fixed size would be too small.
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  UpdateOpenClosePortControls();
}

void FrmDirect::ClearReply() { TxtReceived->clear(); }

void FrmDirect::FocusMessage() { TxtTransmit->setFocus(); }

// Clears the flag lazily and never sets it. For example, if this window opened the port as opening
// 3 and the connection window then closed and reopened it, the count is 4, which differs from 3,
// so the result is false and this window will not close that port.
bool FrmDirect::PortOpenedHere() {
  CCommsManager& comms = gCommsManager();
  if (bPortOpenedHere && (!comms.IsPortOpen() || comms.PortOpenings() != portOpeningHere_))
    bPortOpenedHere = false;
  return bPortOpenedHere;
}

void FrmDirect::UpdateOpenClosePortControls() {
  const bool open = gCommsManager().IsPortOpen();
  QPalette p = shpPortOpen->palette();
  p.setColor(QPalette::Window, open ? kPortOpenColour : kPortClosedColour);
  shpPortOpen->setPalette(p);
  btnOpenClosePort->setText(open ? QStringLiteral("Close Port") : QStringLiteral("Open Port Manually"));
  // Enabled when the port is closed, so it can be opened, or when it was opened here; disabled
  // while another window's opening holds it.
  btnOpenClosePort->setEnabled(!open || PortOpenedHere());
}

// Each character code is printed upper-case in base 16 or base 10, following the Hex button. A
// non-zero iDirection writes the received label and zero writes the sent label.
void FrmDirect::oldShowChecksum(int16_t iDirection, const QString& lpszChecksum) {
  if (lpszChecksum.size() != 2) return;
  const bool hex = BtnHex->isChecked();
  auto code = [hex](QChar c) { return QString::number(c.unicode(), hex ? 16 : 10).toUpper(); };
  const QString text = code(lpszChecksum[0]) + QStringLiteral(", ") + code(lpszChecksum[1]);
  (iDirection != 0 ? LblReturnChecksum : LblChecksum)->setText(text);
}

// The high byte comes first. The base is read from the Hex button at call time, so toggling it
// later does not reformat labels already shown.
QString FrmDirect::BytesText(uint8_t byHi, uint8_t byLo) const {
  const std::array<uint8_t, 2> bytes{byHi, byLo};
  return CTextManager::FormatStringOfBytes(bytes, 0, 2, BtnHex->isChecked());
}

void FrmDirect::ShowSentChecksum(uint8_t byHi, uint8_t byLo) { LblChecksum->setText(BytesText(byHi, byLo)); }

void FrmDirect::ShowReceivedChecksum(uint8_t byHi, uint8_t byLo) {
  LblReturnChecksum->setText(BytesText(byHi, byLo));
}

void FrmDirect::Transmit() {
  const QString message = TxtTransmit->text();
  // In simulation mode nothing is sent: both checksums show zeros and the reply box shows "(SIM
  // MODE)".
  if (gDatabase().IsSimulationMode()) {
    ShowSentChecksum(0, 0);
    TxtReceived->setText(QStringLiteral("(SIM MODE)"));
    ShowReceivedChecksum(0, 0);
  } else {
    // The reply starts as an empty string; the call fills it and the four checksum bytes by
    // reference.
    QVariant reply = QString();
    uint8_t txHi = 0, txLo = 0, rxHi = 0, rxLo = 0;
    if (gCommsManager().SendModbusMessageFromText(message, BtnHex->isChecked(), reply, txHi, txLo, rxHi, rxLo)) {
      ShowSentChecksum(txHi, txLo);
      // An empty box would look like a reply without bytes.
      TxtReceived->setText(reply.toString().isEmpty() ? kNoReply : reply.toString());
      ShowReceivedChecksum(rxHi, rxLo);
    } else {
      // On failure both checksums show zeros and the reply box shows "<ERROR>".
      ShowSentChecksum(0, 0);
      TxtReceived->setText(QStringLiteral("<ERROR>"));
      ShowReceivedChecksum(0, 0);
    }
  }
  // Focus returns to the message box so the next message can be edited straight away.
  TxtTransmit->setFocus();
}

void FrmDirect::OpenOrClosePort() {
  CCommsManager& comms = gCommsManager();
  if (comms.IsPortOpen()) {
    // The button is enabled only for a port opened here; check again anyway,
    // the connection window may have reopened it meanwhile.
    if (PortOpenedHere()) ClosePortOpenedHere();
  } else {
    // The chooser is one shared window that is hidden, not destroyed, so it keeps its last
    // selection; RunModal returns once it is hidden.
    dlgChoosePort& chooser = Window<dlgChoosePort>();
    dlgChoosePort::RunModal(chooser);
    const int16_t port = chooser.GetChosenPort();
    // 0 means Cancel or close: nothing is opened and no message is shown.
    if (port != 0) {
      if (comms.OpenPort(port)) {
        bPortOpenedHere = true;
        // The opening count is recorded right after the open so that PortOpenedHere can recognise
        // this opening later.
        portOpeningHere_ = comms.PortOpenings();
      } else {
        Dialogs::MsgBox(QStringLiteral("Unable to open requested port."), Msg::Exclamation,
                        QStringLiteral("Comms Error"));
      }
    }
  }
  // This runs after every branch, including a cancelled choice or a failed open.
  UpdateOpenClosePortControls();
}

// Closes whatever port the comms manager holds, so callers check PortOpenedHere first.
void FrmDirect::ClosePortOpenedHere() {
  gCommsManager().ClosePort();
  bPortOpenedHere = false;
}

// Only a port opened here is closed; a port opened by the connection window stays open. The window
// is hidden, not destroyed.
void FrmDirect::OK() {
  if (PortOpenedHere()) {
    ClosePortOpenedHere();
    UpdateOpenClosePortControls();
  }
  hide();
}

// Escape goes through the OK button, taking the same path as OK.
void FrmDirect::reject() { BtnOK->click(); }

// The port may have been opened or closed elsewhere while the window was hidden.
void FrmDirect::showEvent(QShowEvent* event) {
  UpdateOpenClosePortControls();
  QDialog::showEvent(event);
}

// Refreshes each time the window becomes active, so changes made in other windows show as soon as
// the user returns.
void FrmDirect::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateOpenClosePortControls();
  QDialog::changeEvent(event);
}

void FrmDirect::closeEvent(QCloseEvent* event) {
  if (PortOpenedHere()) ClosePortOpenedHere();
  QDialog::closeEvent(event);
}
