#pragma once
#include <QWidget>

#include "live/DiagnosticsView.h"
#include "live/QMeasurement.h"

struct DiagnosticsPassRecord;

namespace com {
class ControlHost;
}

class FilledShape;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The diagnostics window "Diagnostics": the transducer's raw quantities live,
// the trap lamps, the Q measurement and the way to the status, verification
// and working-copies windows. Its decisions live in DiagnosticsView,
// DiagnosticsSession and QMeasurement; the background timer's pass
// (LivePasses) refreshes it.
class FrmDiagnostics : public QWidget {
  Q_OBJECT

 public:
  explicit FrmDiagnostics(QWidget* parent = nullptr);

  // Fits the window to the connected unit and adds its pool entries.
  void UpdateState();
  // Ends the diagnostics: the unit's registers restored, every window of the
  // diagnostics hidden.
  void StopDiagnosticsLiveDisplay();
  // The same end when diagnostics run or a window of them is shown; nothing
  // otherwise (no window is created).
  static void EndIfRunning();
  // Hides the status, working-copies and verification windows, then this
  // one, where they exist; none is created.
  static void HideAll();

  // Opened by the diagnostics command: the Q result reads "....." and the
  // window shows in front with its OK focused.
  void ShowOpening();
  // The values empty until the first refresh.
  void ClearReadings();

  // What the background pass shows.
  void ApplyPass(const DiagnosticsPassRecord& record);
  void ShowReadings(const DiagnosticsReadings& readings);
  void ShowQTexts(const QMeasurementTexts& texts);

  // Open the verification and working-copies windows (not while a Q
  // measurement runs).
  void BtnVerify_Click();
  void BtnWorking_Click();
  // Back from the verification or working-copies window: shown (modeless)
  // and repainted, its OK button focused, pending window events processed.
  void ShowAgain();
  // Back from the status window: the same, and in front.
  void ShowAgainInFront();

  // Queued presses of the buttons that open the status, working-copies and
  // verification windows, as the user's.
  void PressStatus();
  void PressWorking();
  void PressVerify();

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label1;
  QLabel* LblSlave;
  QLabel* Label2;
  QLabel* LblSerial;

  QGroupBox* FraLive;
  QLabel* Label50;
  QLabel* LblTP;
  QLabel* Label51B;
  QLabel* lblTPB;
  QLabel* Label51;
  QLabel* LblResistance;
  QLabel* Label52;
  QLabel* LblPickup;
  QLabel* lblCalcCycleTimeLegend;
  QLabel* lblCalcCycleTime;

  QLabel* lblTrappedHeading;
  FilledShape* shpTrappedA;
  FilledShape* shpTrappedB;
  FilledShape* shpTrappedAB;

  QFrame* fraDoQ;
  QPushButton* BtnDoQ;
  QLabel* LblQ;
  QPushButton* BtnWorking;
  QPushButton* BtnVerify;
  QPushButton* BtnStatus;
  QPushButton* BtnOK;
  QLabel* PicMoonPhase;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BtnOK_Click();
  void BtnDoQ_Click();
  void BtnStatus_Click();
  void SetTrapLamps(uint32_t status);
};
