#pragma once
#include <QWidget>

class QLabel;

// The working-copies window, opened from the diagnostics window.
// Only the controls and operations that other windows already use are here;
// the window's own issue builds the rest.
class FrmWorking : public QWidget {
  Q_OBJECT

 public:
  explicit FrmWorking(QWidget* parent = nullptr);

  void UpdateState();

  QLabel* LblSerial;
  QLabel* LblSlave;
};
