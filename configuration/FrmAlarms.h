#pragma once
#include <QWidget>
#include <array>

#include "configuration/ConfigForm.h"

struct BoardConfigurationRecord;
struct ShownNumber;

class HyperlinkLabel;
class FormComboBox;
class LineShape;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Alarms": what the unit's alarm covers (register 29), the level of the
// alarm output while no alarm is raised (28) and the user-defined range: a
// variable (184) with a low (186) and a high (185) setting. Every change is
// written at once; OK only hides the window. The board configuration read
// fills it. The user-range row is element 3 of the control arrays that the
// board configuration window holds as elements 0 to 2: the output units
// routines know it as output 3.
class FrmAlarms : public QWidget, public ConfigForm::DeviceHeader {
  Q_OBJECT

 public:
  explicit FrmAlarms(QWidget* parent = nullptr);

  // Fits the window to the connected unit; reads no value.
  void UpdateState();
  // Disables (True) or enables the controls of the user-defined range and
  // hides or shows the arrow to them.
  void DisableUserAlarmControls(bool disable);
  // The user-range row as the pulse output mode leaves it: closed for the
  // frequency output; for alarms open again when "User-defined range" is
  // ticked, else as it was.
  void FollowPulseOutput(bool frequency);
  // Shows what a board configuration read recorded for this window; what
  // the read did not reach stays as it was.
  void ApplyBoardConfiguration(const BoardConfigurationRecord& record);
  // The untriggered level's list refilled from the unit's options.
  void FillStateList();
  // The coverage box of analogue output 3, usable only with a HART board.
  void EnableThirdOutputCoverage(bool enable);
  // The user-defined range's low and high boxes, quietly.
  void ShowUserRange(const ShownNumber& low, const ShownNumber& high);

  // Elements 1 "Coverage:", 2 "Untriggered level:", 3 "Variable", 4 "Units",
  // 5 "Low setting", 6 "High setting".
  std::array<QLabel*, 7> LblAlarms{};
  QCheckBox* BtnGeneral;
  std::array<QCheckBox*, 3> BtnOutput{};
  QCheckBox* BtnSpecial;
  HyperlinkLabel* LblState;
  FormComboBox* CmbState;
  std::array<LineShape*, 5> LinAlarms{};
  // Element 3 only: the user-defined range.
  std::array<HyperlinkLabel*, 4> LblOutVar{};
  std::array<FormComboBox*, 4> CmbOutVar{};
  std::array<QLabel*, 4> LblOutUnits{};
  std::array<FormComboBox*, 4> CmbOutUnits{};
  std::array<QLineEdit*, 4> Txt4Val{};
  std::array<QLineEdit*, 4> Txt20Val{};
  QPushButton* BtnOK;

  void BtnGeneral_Click();
  void BtnOutput_Click(int Index);
  void BtnSpecial_Click();
  void LblState_Click();
  void CmbState_Click();
  void CmbState_LostFocus();
  void LblOutVar_Click(int Index);
  void CmbOutVar_Click(int Index);
  void CmbOutVar_LostFocus(int Index);
  void BtnOK_Click();
  // A click on the window's background: the focus goes to OK.
  void Form_Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void build();
  void wire();
};
