#pragma once
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "base/ScopeGuards.h"
#include "calibration/Verification.h"
#include "calibration/VerifyReadings.h"

namespace com {
class ControlHost;
}

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The verification window "Verify Calculations": fixes inputs of the unit
// through register 22 and shows what the unit computes from them, one
// calculation a tab page. Its decisions and device traffic are in
// Verification, VerifyReadings and AirPointCheck.
class FrmVerify : public QWidget, private VerifyReadingsView {
  Q_OBJECT

 public:
  explicit FrmVerify(QWidget* parent = nullptr);

  // Fits the pages to the connected unit; reads no register.
  void UpdateState();
  // Refreshes the current page as if it had just been chosen.
  void ReClickTab();
  // Brings the check boxes in line with register 22 (the window's activation).
  void Form_Activate();
  // A queued press of OK, as the user's (back to the diagnostics once the
  // caller has returned to the event loop).
  void PressOk();

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* LblSlave;
  QLabel* LblSerial;
  QTabWidget* TabFixings;
  QPushButton* BtnRefresh;
  QPushButton* BtnOK;
  QLabel* LblInfo;
  QLabel* LblUpdating;

  QCheckBox* BtnFixTimePeriod;
  QCheckBox* BtnFixLineDensity;
  QCheckBox* BtnFixBaseDensity;
  QCheckBox* BtnFixQ;
  QCheckBox* BtnFixDynViscosity;
  std::array<QCheckBox*, Verification::kTemperatureBoxes> BtnFixTemperature{};
  QLineEdit* TxtTimePeriod;
  QLineEdit* TxtLineDensity;
  QLineEdit* TxtBaseDensity;
  QLineEdit* TxtQ;
  QLineEdit* TxtDynViscosity;
  std::array<QLineEdit*, Verification::kTemperatureBoxes> TxtTemperature{};
  std::array<QLabel*, Verification::kPressureBoxes> LblFixPressure{};
  std::array<QLineEdit*, Verification::kPressureBoxes> TxtPressure{};

  QLabel* LblLineDensityResult;
  QLabel* LblBaseDensityResult;
  QLabel* LblSpecialFNResult;
  QLabel* LblDynViscosityResult;
  QLabel* LblBaseViscosityResult;
  QLabel* LblAirCheckResult;
  QLabel* lblItemsToFixHeading;
  QLabel* lblValueHeading;
  QLabel* lblBaseViscosityLegend;
  QLabel* lblRefViscSwitchedOff;
  QLabel* LblPleaseWait;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // VerifyReadingsView: each reading is painted at once.
  void ShowUpdating(bool updating) override;
  void Show(Field field, const QString& text) override;

  QWidget* BuildPage(int page, const QString& caption, const QString& legend, QLabel*& result);
  QCheckBox* FixRow(QWidget* page, int row, const QString& name, const QString& caption);
  QLineEdit* ValueBox(QWidget* page, int row, const QString& name);
  void WireFix(QCheckBox* box, Verification::Fix fix);
  void WireEntry(QLineEdit* box, QCheckBox* fixBox, Verification::Fix fix, int index);

  void BtnFix_Click(QCheckBox* box, Verification::Fix fix);
  void BtnFixTemperature_Click(int index);
  void TabFixings_Click();
  void BtnOK_Click();
  void CalculateAirPointCheck();
  void ShowRefViscosityControls(bool bShow);
  static void PutBack(QCheckBox* box);
  void RunBusy(const std::function<void()>& operation);

  // Held by every handler that may wait on the line: a close meanwhile hides
  // the window, and it is deleted once the last handler is done with it, not
  // under a refresh that still paints into it.
  class InUse {
   public:
    explicit InUse(FrmVerify& window) : window_(window) { ++window_.inUse_; }
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    FrmVerify& window_;
  };

  int16_t lastGoodFixBits_ = 0;
  bool temperatureClick_ = false;
  bool kinematicFix_ = false;  // the viscosity box stands for bit 0x80
  std::optional<BusyGuard> busy_;  // held by the operation running, ended by the close
  int inUse_ = 0;
  bool deleteWhenDone_ = false;
};
