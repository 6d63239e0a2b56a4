#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The live display window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmLiveDisp : public QWidget {
  Q_OBJECT

 public:
  explicit FrmLiveDisp(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();
  void BlankQuantities();
  void StopDataLoggingLiveDisplay();

  QLabel* LblSerial_0;
  QLabel* LblSlave_0;
  QPushButton* BtnStart;
  QPushButton* BtnOK;
};
