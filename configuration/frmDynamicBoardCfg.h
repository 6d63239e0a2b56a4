#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The dynamic-viscometer configuration window, used instead of FrmBoardCfg for unit type 3.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class frmDynamicBoardCfg : public QWidget {
  Q_OBJECT

 public:
  explicit frmDynamicBoardCfg(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();
  void LoadCurrentValues();
  void StopDynamicBoardCfgLiveDisplay();

  QLabel* lblSerial;
  QLabel* lblSlave;
};
