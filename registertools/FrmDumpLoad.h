#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QLineEdit;

// The register dump and load window.
// A least form: the controls and operations that other windows use.
class FrmDumpLoad : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDumpLoad(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState(bool& bForHealthCheck);

  QLabel* LblSerial;
  QLabel* LblSlave;
  QLineEdit* TxtFilename;
};
