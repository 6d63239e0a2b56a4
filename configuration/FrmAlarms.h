#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QComboBox;
class QLabel;

// The alarm-settings window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmAlarms : public QWidget {
  Q_OBJECT

 public:
  explicit FrmAlarms(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QComboBox* CmbOutVar;
};
