#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "configuration/BoardCfgLiveRecord.h"
#include "configuration/ConfigForm.h"

struct BoardConfigurationRecord;
struct OutputUnitsView;

class FilledShape;
class FormComboBox;
class Gauge;
class HyperlinkLabel;
class LineShape;
class OptionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Board Configuration": the analogue outputs with their variable, units and
// range, the averaging time, the line pressure, the pulse output mode, the
// density referral mode and the buttons that open the alarm, referral and
// special-function windows. It reads nothing by itself: the board
// configuration read fills it and the live view refreshes its outputs.
// Control arrays are indexed by output (0, 1, 2 for outputs 1, 2, 3).
class FrmBoardCfg : public QWidget, public ConfigForm::DeviceHeader {
  Q_OBJECT

 public:
  explicit FrmBoardCfg(QWidget* parent = nullptr);

  // Fits the window to the connected unit; reads no configuration value.
  void UpdateState();
  // Ends the live view and hides the window and its five companions.
  void StopBoardCfgLiveDisplay();
  // Shows what a board configuration read recorded for this window; what
  // the read did not reach stays as it was.
  void ApplyBoardConfiguration(const BoardConfigurationRecord& record);
  // An output's units label and list (refilled, nothing selected) and its
  // range boxes, quietly.
  void ShowOutputUnits(int index, const OutputUnitsView& view);
  // The special function's type as chosen in its window.
  void ShowSpecialFunctionType(const QString& type);
  // Output 3's controls fitted to whether the unit has a HART board.
  void FollowHARTBoard(bool fitted);
  // Which outputs have their gauge shown: the live view reads only those.
  LiveOutputsShown LiveOutputs() const;
  // Shows what one pass of the live view read.
  void ApplyBoardCfgLive(const BoardCfgLiveRecord& record);

  QLabel* Label6;
  QLabel* LblUnitType;
  LineShape* Line1;

  QLabel* Label1;
  FilledShape* ShpBackPanel;
  std::array<QLabel*, 3> LblAnalogueNumber{};
  std::array<Gauge*, 3> GgeAnalogue{};
  std::array<FilledShape*, 3> ShpAlarm{};
  std::array<QLineEdit*, 3> Txt4Val{};
  std::array<QLineEdit*, 3> Txt20Val{};
  QLabel* Label2;
  std::array<HyperlinkLabel*, 3> LblOutVar{};
  std::array<FormComboBox*, 3> CmbOutVar{};
  QLabel* Label7;
  std::array<QLabel*, 3> LblValue{};
  std::array<HyperlinkLabel*, 3> LblOutUnits{};
  std::array<FormComboBox*, 3> CmbOutUnits{};

  QLabel* Label27;
  LineShape* Line3;
  QGroupBox* Frame1;
  QRadioButton* BtnMatrix;
  QRadioButton* BtnAPI;
  QPushButton* BtnRefCfg;
  QGroupBox* fraSpecialFN;
  QLabel* LblFNtype;
  QPushButton* BtnCfgSpecFN;

  QLabel* LblPulseOutput;
  QRadioButton* BtnFrequency;
  QRadioButton* BtnAlarms;
  LineShape* LinCalculations;

  QGroupBox* FraViscosityReferral;
  QPushButton* BtnCfgRefVisc;

  QLabel* LblAlarmCoverage;
  QPushButton* BtnCfgAlarms;
  LineShape* LinAlarmCoverage;
  LineShape* linAlarms2;

  QLabel* Label5;
  QLabel* Label8;
  QLineEdit* TxtPressure;
  HyperlinkLabel* LblPressUnits;
  FormComboBox* CmbPressUnits;

  QLabel* Label13;
  QLabel* Label15;
  HyperlinkLabel* LblAvg;
  FormComboBox* CmbAvg;

  QLabel* PicMoonPhase;
  QPushButton* BtnOK;
  LineShape* Line2;
  LineShape* Line4;
  LineShape* Line5;

  // The option groups of the pulse output (ids 1 frequency, 0 alarms) and of
  // the density referral (ids 1 API, 0 matrix); either may have none selected.
  OptionGroup* PulseOutput;
  OptionGroup* DensityReferral;

  void BtnFrequency_Click();
  void BtnAlarms_Click();
  void BtnAPI_Click();
  void BtnMatrix_Click();
  void BtnRefCfg_Click();
  void BtnCfgAlarms_Click();
  void BtnCfgRefVisc_Click();
  void BtnCfgSpecFN_Click();
  // Queued presses of the buttons that open the windows reached from here,
  // as the user's: their commands run once the caller has returned.
  void PressRefCfg();
  void PressCfgAlarms();
  void PressCfgSpecFN();
  void PressCfgRefVisc();
  void BtnOK_Click();
  // A click on the window's background: the focus goes to OK, which closes
  // an open option combo.
  void Form_Click();

  // In-place option editing: the label's click opens its combo, the combo's
  // click writes the choice, its focus loss closes it.
  void LblAvg_Click();
  void CmbAvg_Click();
  void CmbAvg_LostFocus();
  void LblPressUnits_Click();
  void CmbPressUnits_Click();
  void CmbPressUnits_LostFocus();
  void LblOutVar_Click(int Index);
  void CmbOutVar_Click(int Index);
  void CmbOutVar_LostFocus(int Index);
  void LblOutUnits_Click(int Index);
  void CmbOutUnits_Click(int Index);
  void CmbOutUnits_LostFocus(int Index);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void build();
  void wireEditing();
  void switchDensityReferral(bool api);
  // A combo's click: unless controls are being changed by code, yields once
  // and runs `choose` with the combo's text; then closes the pair. gBusy (and
  // the hourglass when asked) hold throughout.
  void commitOption(QLabel* label, FormComboBox* combo, bool hourglass, const std::function<void(const QString&)>& choose);

  // Kept where the gauges are shown or hidden.
  std::array<bool, 3> gaugeShown_{true, true, true};
};

// Sets the alarm controls for the pulse output mode: frequency disables the
// alarm coverage's "Configure..." and the alarm window's user-range controls;
// alarms enables the button and, when "User-defined range" is ticked, those
// controls. Yields once to window events.
void SetPulseOutputMode(bool bFrequency);

// Shows and enables the controls of analogue output 3 by the cached HART-board
// state (the connected unit's), on this window, the alarm window's
// coverage of output 3 and the live display's third gauge.
void EnableThirdOutputByHARTBoard(int16_t iSlave);

// The live display's third gauge, which EnableThirdOutputByHARTBoard shows
// or hides: the live display lies above this folder, so start-up installs
// the call that reaches it.
void SetThirdGaugeFollower(std::function<void(bool visible)> follower);
