#pragma once
#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SerialLink;
struct SweepProgress;
namespace com {
class ControlHost;
}

// The connection window: port choice, the slave-address sweep and the
// responder list, the one source of the selected slave address. It hosts the
// serial-port control through which the comms manager reaches the port, so
// closing it from the title bar only hides it: the port stays open.
class FrmComms : public QWidget {
  Q_OBJECT

 public:
  explicit FrmComms(QWidget* parent = nullptr);
  ~FrmComms() override;

  static constexpr int kPorts = 8;

  // Opens the chosen port, sweeps the address range and connects to the
  // first responder.
  void BtnConnect_Click();
  // Selects the button of the port in use.
  void BtnReset_Click();
  // A responder chosen in the list: the connection sequence for it.
  void CmbResponses_Click();

  // The serial-port control on this window, through which the comms manager
  // reaches the port; created on first use.
  SerialLink* SerialControl();

  // The port, range and list controls that the sweep keeps the user off.
  void SetSweepControlsEnabled(bool enabled);
  // The responders found so far, or none after all.
  void ApplySweep(const SweepProgress& progress);

  // The focus on a port button (0 for COM1) or on the responder list.
  void FocusPortButton(int index);
  void FocusResponders();

  QGroupBox* Frame1;
  std::array<QRadioButton*, kPorts> BtnCOM{};
  QPushButton* BtnConnect;
  QPushButton* BtnReset;
  QPushButton* BtnOK;
  QLabel* Label2;
  QLabel* LblFrom;
  QLineEdit* TxtFrom;
  QLabel* LblTo;
  QLineEdit* TxtTo;
  QLabel* Label1;
  QComboBox* CmbResponses;
  QLabel* LblResponses;
  QLabel* LblTotal;
  com::ControlHost* KSSerialComms = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The state after a connection that failed or found nobody.
  void ShowNoConnection();
  // The range check and the sweep; false when a range error stopped it.
  bool Sweep();
  // The connected unit's responders in the list.
  void ShowResponders();

  bool showingResponders_ = false;
  // The port last chosen for a connection, opened or not: Reset returns to it.
  int16_t chosenPort_ = 1;

  std::unique_ptr<SerialLink> link_;
};

// Makes the comms manager reach the port through the connection window's control.
void InstallConnectionWindowControl();
