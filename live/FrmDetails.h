#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The transducer-details window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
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
