#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The health-check window.
// A least form: the controls and operations that other windows use.
class FrmHealthCheck : public QWidget {
  Q_OBJECT

 public:
  explicit FrmHealthCheck(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QPushButton* BtnOK;
};
