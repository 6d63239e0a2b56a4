#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The direct message window: sends a hand-typed Modbus message (bytes in
// decimal or hexadecimal) with its CRC appended and shows the reply and both
// checksums. It can open a port of its own and closes only that one.
class FrmDirect : public QDialog {
  Q_OBJECT

 public:
  explicit FrmDirect(QWidget* parent = nullptr);

  // Indicator colour, caption and enabled state of the port button: a port
  // that another window opened cannot be closed from here.
  void UpdateOpenClosePortControls();

  // Shows the character codes of a two-character checksum text; nothing
  // calls it, other texts change nothing.
  void oldShowChecksum(int16_t iDirection, const QString& lpszChecksum);

  // True while the port is open because this window opened it.
  bool PortOpenedHere();

  // The reply of an earlier message cleared, and the focus on the message box.
  void ClearReply();
  void FocusMessage();

  QFrame* shpPortOpen;
  QLabel* lblPortOpenLegend;
  QPushButton* btnOpenClosePort;
  QLabel* Label1;
  QLineEdit* TxtTransmit;
  QLabel* Label2;
  QLabel* LblChecksum;
  QLabel* Label3;
  QLineEdit* TxtReceived;
  QLabel* LblReturnChecksum;
  QGroupBox* Frame1;
  QRadioButton* BtnHex;
  QRadioButton* BtnDecimal;
  QGroupBox* Frame2;
  QRadioButton* BtnBIGend;
  QRadioButton* BtnLITTLEend;
  QPushButton* BtnTransmit;
  QPushButton* BtnOK;

 public slots:
  // Escape presses OK.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Closing from the title bar acts as OK, so a port opened here is not left
  // open behind a fresh window that could no longer close it.
  void closeEvent(QCloseEvent* event) override;

 private:
  void Transmit();
  void OpenOrClosePort();
  void OK();
  void ShowSentChecksum(uint8_t byHi, uint8_t byLo);
  void ShowReceivedChecksum(uint8_t byHi, uint8_t byLo);
  QString BytesText(uint8_t byHi, uint8_t byLo) const;
  void ClosePortOpenedHere();

  bool bPortOpenedHere = false;
  // Which opening of the port was ours: the connection window may close the
  // port and open it again while this window still thinks it owns it.
  uint32_t portOpeningHere_ = 0;
};
