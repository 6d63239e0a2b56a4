#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The diagnostics window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmDiagnostics : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDiagnostics(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();
  void StopDiagnosticsLiveDisplay();

  // Open the verification and working-copies windows (not while a Q
  // measurement of this window runs).
  void BtnVerify_Click();
  void BtnWorking_Click();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QLabel* LblQ;
  QLabel* LblTP;
  QLabel* LblResistance;
  QLabel* LblPickup;
  QPushButton* BtnStatus;
  QPushButton* BtnVerify;
  QPushButton* BtnWorking;
  QPushButton* BtnOK;
};
