#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The viscosity-referral window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmViscRef : public QWidget {
  Q_OBJECT

 public:
  explicit FrmViscRef(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  // Reads the referred-viscosity source, temperature and curves.
  void ReadViscosityReference();

  QLabel* LblSerial;
  QLabel* LblSlave;
};
