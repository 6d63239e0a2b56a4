#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class FormComboBox;
class QLabel;

// The special-function window.
// A least form: the controls and operations that other windows use.
class FrmSpecFN : public QWidget {
  Q_OBJECT

 public:
  explicit FrmSpecFN(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  // Refreshes the special-function type list and its selection from the unit.
  void SelectSpecialFunctionType();

  QLabel* LblSerial;
  QLabel* LblSlave;
  FormComboBox* CmbFNname;
  FormComboBox* CmbFNunits;
};
