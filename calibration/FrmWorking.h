#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The working-copies window, opened from the diagnostics window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmWorking : public QWidget {
  Q_OBJECT

 public:
  explicit FrmWorking(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
};
