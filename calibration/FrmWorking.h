#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The working-copies window, opened from the diagnostics window.
// A least form: the controls and operations that other windows use.
class FrmWorking : public QWidget {
  Q_OBJECT

 public:
  explicit FrmWorking(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
};
