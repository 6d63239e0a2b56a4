#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The board-configuration window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmBoardCfg : public QWidget {
  Q_OBJECT

 public:
  explicit FrmBoardCfg(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();
  void StopBoardCfgLiveDisplay();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QPushButton* BtnCfgAlarms;
  QPushButton* BtnRefCfg;
  QPushButton* BtnCfgSpecFN;
  QPushButton* BtnCfgRefVisc;
};
