#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The transducer-details window.
// A least form: the controls and operations that other windows use.
class FrmDetails : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDetails(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QPushButton* BtnOK;
};
