#pragma once
#include <QWidget>
#include <array>

namespace com {
class ControlHost;
}

class FormComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The alarm-settings window.
// Only the controls and operations that other windows already use are here.
class FrmAlarms : public QWidget {
  Q_OBJECT

 public:
  explicit FrmAlarms(QWidget* parent = nullptr);

  com::ControlHost* barUnitType;  // the unit-type side bar

  void UpdateState();
  // Disables (True) or enables the controls of the user-defined alarm range.
  void DisableUserAlarmControls(bool disable);

  QLabel* LblSerial;
  QLabel* LblSlave;
  QComboBox* CmbOutVar;
  // Coverage of analogue outputs 1 to 3.
  std::array<QCheckBox*, 3> BtnOutput{};
  // "User-defined range".
  QCheckBox* BtnSpecial;
  // The untriggered alarm level.
  FormComboBox* CmbState;
  // Element 3: the low and high settings of the user-defined range.
  std::array<QLineEdit*, 4> Txt4Val{};
  std::array<QLineEdit*, 4> Txt20Val{};
};
