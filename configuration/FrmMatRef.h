#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The referred-density matrix window.
// A least form: the controls and operations that other windows use.
class FrmMatRef : public QWidget {
  Q_OBJECT

 public:
  explicit FrmMatRef(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  // Reads the matrix's reference temperatures and density curves.
  void ReadMaterialReference();

  QLabel* LblSerial;
  QLabel* LblSlave;
};
