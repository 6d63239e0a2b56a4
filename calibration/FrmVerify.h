#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The verification window, opened from the diagnostics window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmVerify : public QWidget {
  Q_OBJECT

 public:
  explicit FrmVerify(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  QLabel* LblSerial;
  QLabel* LblSlave;
  QPushButton* BtnOK;
};
