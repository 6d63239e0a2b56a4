#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The referred-density matrix window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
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
