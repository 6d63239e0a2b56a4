#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QLineEdit;
class QListWidget;

// The register read/write window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class frmRegRW : public QWidget {
  Q_OBJECT

 public:
  explicit frmRegRW(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
  QLineEdit* TxtRegister;
  QListWidget* LstRegister;
};
