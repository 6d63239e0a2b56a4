#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;

// The standard petroleum product referral window.
// A least form: the controls and operations that other windows use.
class FrmAPIref : public QWidget {
  Q_OBJECT

 public:
  explicit FrmAPIref(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  QLabel* LblSerial;
  QLabel* LblSlave;
};
