#pragma once
#include <QWidget>

namespace com {
class ControlHost;
}

class QLabel;
class QLineEdit;

// The register dump and load window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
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
