#pragma once
#include <QWidget>

#include "live/HealthCheck.h"

namespace com {
class ControlHost;
}

class QLabel;
class QPushButton;

// The health-check window "Health Check": the results of the run, its
// status line, and OK, which reads "ABORT" while the run goes on.
class FrmHealthCheck : public QWidget, public HealthCheck::View {
  Q_OBJECT

 public:
  explicit FrmHealthCheck(QWidget* parent = nullptr);

  // Fits the rows to the connected unit without reading a value.
  void UpdateState();
  // The focus on OK (which reads "ABORT" while the run goes on).
  void FocusOk();

  // HealthCheck::View
  void SetCaption(HealthCheck::Label label, const QString& text) override;
  QString Caption(HealthCheck::Label label) const override;
  void SetStatus(const QString& text) override;
  void SetOkCaption(const QString& text) override;

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label9;
  QLabel* LblSlave;
  QLabel* Label10;
  QLabel* LblSerial;
  QLabel* LblTimePeriodALegend;
  QLabel* LblTimePeriodA;
  QLabel* LblUnits1Legend;
  QLabel* LblStabilityALegend;
  QLabel* LblTPAStab;
  QLabel* LblUnits2Legend;
  QLabel* LblTimePeriodLegend;
  QLabel* LblTimePeriod;
  QLabel* Label11;
  QLabel* Label2;
  QLabel* LblTPstab;
  QLabel* Label12;
  QLabel* Label3;
  QLabel* LblTemperature;
  QLabel* LblTempUnits;
  QLabel* Label4;
  QLabel* LblTempStab;
  QLabel* Label13;
  QLabel* Label5;
  QLabel* LblPickup;
  QLabel* Label14;
  QLabel* LblQLegend;
  QLabel* LblQ;
  QLabel* lblAirDensityLegend;
  QLabel* LblAirDensity;
  QLabel* lblAirDensityUnits;
  QLabel* lblAirPointCheckLegend;
  QLabel* LblAirCheck;
  QLabel* lblAirPointCheckUnits;
  QPushButton* BtnOK;
  QLabel* PnlStatus;

 protected:
  // A close from the title bar during a run stops the run like ABORT and
  // only hides the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BtnOK_Click();
  QLabel* ValueLabel(HealthCheck::Label label) const;
};

// The health check of the connected unit on the shown window; the report goes
// in front of the dump made through the register dump window.
void PerformHealthCheck();
