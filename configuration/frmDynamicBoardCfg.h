#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The dynamic-viscometer configuration window, used instead of FrmBoardCfg for unit type 3.
// A least form: the controls and operations that other windows use.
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
