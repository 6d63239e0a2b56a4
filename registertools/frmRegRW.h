#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QLineEdit;
class QListWidget;

// The register read/write window.
// A least form: the controls and operations that other windows use.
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
