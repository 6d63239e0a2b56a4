#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The viscosity-referral window.
// A least form: the controls and operations that other windows use.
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
