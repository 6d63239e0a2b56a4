#pragma once
#include <QWidget>
#include <array>

#include "live/LiveDisplay.h"

namespace com {
class ControlHost;
}

class ClickableLabel;
class FilledShape;
class FormComboBox;
class Gauge;
class LineShape;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Live Display": up to twelve live quantities from up to three devices, the
// analogue-output gauges of one of them, the graph choice and the log set-up.
// Builds and lays out the controls and shows the live display's form; the
// behaviour is LiveDisplay's.
class FrmLiveDisp : public QWidget {
  Q_OBJECT

 public:
  explicit FrmLiveDisp(QWidget* parent = nullptr);

  LiveDisplay& Logic() { return logic_; }

  void UpdateState();
  void BlankQuantities();
  void StopDataLoggingLiveDisplay();
  // Puts the focus on Start.
  void FocusStart();
  // A queued press of OK, which stops the live display and hides the window.
  void PressOk();
  // The third output's gauge follows whether the unit has a HART board.
  void ShowThirdGauge(bool visible);

  // Puts the live display's form into the controls.
  void ShowForm();

  com::ControlHost* barUnitType;
  QLabel *Label4, *Label5, *Label6;
  std::array<QLabel*, kLiveRows> Label1{}, LblSlave{}, Label3{}, LblSerial{};
  std::array<QLineEdit*, 2> TxtSlave{};
  std::array<ClickableLabel*, kLiveSlots> LblQuantity{};
  std::array<QLabel*, kLiveSlots> LblValue{}, LblUnits{};
  std::vector<LineShape*> LinBorder;
  FormComboBox* CmbQuantity;
  QLabel *Label2, *Label7;
  FilledShape* ShpBackPanel;
  std::array<QLabel*, kGauges> LblAnalogue{};
  std::array<Gauge*, kGauges> GgeAnalogue{};
  std::array<FilledShape*, kGauges> ShpAlarm{};
  QLabel* LblSelectAnalogue;
  QPushButton *SpnAnaUp, *SpnAnaDown;
  QGroupBox* Frame1;
  QLabel* Label8;
  FormComboBox* CmbGraphing;
  QPushButton *BtnGraph, *BtnStart, *BtnStop, *BtnSetup, *BtnOK;
  QLabel* LblStatus;
  QLabel* PicMoonPhase;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void InstallHooks();
  // Runs a handler of the live display's logic and shows the result.
  template <class F>
  void Handle(F&& handler);
  // Row 0 shows the connected unit's slave address and serial number.
  void FollowConnectedUnit();

  LiveDisplay logic_;
};
