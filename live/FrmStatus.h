#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The status-bit window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmStatus : public QWidget {
  Q_OBJECT

 public:
  explicit FrmStatus(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  QLabel* LblSerial;
  QLabel* LblSlave;
  QLabel* LblFlags_4;
};
