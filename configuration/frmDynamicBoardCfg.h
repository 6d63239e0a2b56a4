#pragma once
#include <QWidget>
#include <array>

#include "configuration/BoardCfgLiveRecord.h"
#include "configuration/DynamicBoardCfg.h"

namespace com {
class ControlHost;
}

class EntryFilter;
class FilledShape;
class FormComboBox;
class Gauge;
class OptionGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "VS31 Dynamic Viscometer": the configuration window of the dynamic
// viscometer, used instead of FrmBoardCfg for that unit. It edits the system
// units, the averaging, the bubble filter, the V factors, the density value
// and reference temperature and the outputs' variable and ranges, writing
// every choice and accepted entry to the unit at once, and shows the outputs
// as live gauges while the board-configuration live view runs.
class frmDynamicBoardCfg : public QWidget, private DynamicCfg::View {
  Q_OBJECT

 public:
  explicit frmDynamicBoardCfg(QWidget* parent = nullptr);

  void LoadCurrentValues();
  // The commit of a number box (Enter, or leaving it after an edit).
  EntryOutcome ValidateAndUpdate(QLineEdit* txtControl);
  void StopDynamicBoardCfgLiveDisplay();
  // Fits the window to the connected unit; reads no value.
  void UpdateState();
  // Which outputs have their gauge shown: the live view reads only those.
  LiveOutputsShown LiveOutputs() const;
  // Shows what one pass of the live view read.
  void ApplyBoardCfgLive(const BoardCfgLiveRecord& record);

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label15;
  QLabel* lblSlave;
  QLabel* Label17;
  QLabel* lblSerial;
  QLabel* Label1;

  QGroupBox* Frame5;
  QLabel* lblRefDensity;
  QLineEdit* txtRefDensity;
  QLabel* lblDensityUnits2;
  QLabel* lblRefTemperature;
  QLineEdit* txtRefTemperature;
  QLabel* lblTemperatureUnits;

  QGroupBox* Frame3;
  QRadioButton* btnBubbleFilterOff;
  QRadioButton* btnBubbleFilterMedium;
  QRadioButton* btnBubbleFilterHigh;

  QGroupBox* Frame6;
  QLabel* Label3;
  FormComboBox* cmbTemperatureUnits;
  QLabel* Label10;
  FormComboBox* cmbDensityUnits;
  QLabel* Label11;
  FormComboBox* cmbDynViscosityUnits;
  QLabel* Label13;
  FormComboBox* cmbKinViscosityUnits;

  QGroupBox* fraVFactors;
  QLabel* lblRange1Heading;
  QLabel* lblRange2Heading;
  std::array<QLabel*, 6> lblVFactor{};
  std::array<QLineEdit*, 6> txtVFactor{};
  QLabel* lblHiddenVFactor;
  QLineEdit* txtHiddenVFactor;
  QPushButton* btnRestoreVFactors;
  QLabel* Label4;

  QGroupBox* Frame4;
  FormComboBox* cmbAveraging;
  QLabel* Label12;

  QLabel* Label2;
  QRadioButton* btnEnteredValue;
  QRadioButton* btnFromBaseDensity;
  QRadioButton* btnFromRefDensity;
  QLabel* lblLineDensity;
  QLineEdit* txtLineDensity;
  QLabel* lblDensityUnits;

  QLabel* lblOutputsHeading;
  FilledShape* ShpBackPanel;
  FilledShape* shpBackPanelAOUT2;
  std::array<Gauge*, 2> ggeAnalogue{};
  std::array<QLabel*, 2> lblValue{};
  std::array<FilledShape*, 2> ShpAlarm{};
  QGroupBox* fraAOUT1;
  QRadioButton* btnDynamic;
  QRadioButton* btnKinematic;
  QRadioButton* btnDensity;
  QRadioButton* btnTemperature;
  QLabel* Label8;
  QLineEdit* txt4mALimit;
  QLabel* Label9;
  QLineEdit* txt20mALimit;
  QLabel* lblAOUTUnits;
  QGroupBox* fraAOUT2;
  QLabel* lbl4mAAOUT2Legend;
  QLineEdit* txt4mAAOUT2;
  QLabel* lbl20mAAOUT2Legend;
  QLineEdit* txt20mAAOUT2;
  QLabel* lblUnitsAOUT2;

  QPushButton* btnOK;

  // The option groups: output-1 variable, bubble filter and line density
  // source; ids are the values their buttons stand for (DynamicCfg).
  OptionGroup* OutputVariable;
  OptionGroup* BubbleFilter;
  OptionGroup* LineDensitySource;

  void btnOK_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void buildHeader();
  void buildDensity();
  void buildBubbleFilter();
  void buildSystemUnits();
  void buildVFactors();
  void buildAveraging();
  void buildLineDensitySource();
  void buildOutputs();
  void wireOptions();
  void wireCombos();
  void wireBoxes();
  void wireBox(QLineEdit* box, DynamicCfg::Box which);
  DynamicCfg::Box boxOf(const QLineEdit* box) const;
  FormComboBox* list(DynamicCfg::List which) const;

  // DynamicCfg::View
  void Repaint() override;
  void FillOptionList(DynamicCfg::List which, int16_t reg) override;
  void AddListEntry(DynamicCfg::List which, const QString& text) override;
  void SelectListIndex(DynamicCfg::List which, int index) override;
  int ListIndex(DynamicCfg::List which) const override;
  QString ListText(DynamicCfg::List which) const override;
  void SelectVariable(int id) override;
  int SelectedVariable() const override;
  void SelectBubble(int id) override;
  void SelectSource(int id) override;
  void SetBoxText(DynamicCfg::Box which, const ShownNumber& number) override;
  void SetUnitsCaptions(const QString& output1, const QString& output2) override;
  void SetDensityUnitsText(const QString& text) override;
  void SetTemperatureUnitsText(const QString& text) override;
  void ShowDensityControls(bool lineDensity, bool refDensity, bool refTemperature) override;
  void ReportError(const QString& message, const QString& title) override;

  DynamicCfg::Logic logic_{*this};
  std::array<QLineEdit*, DynamicCfg::kBoxes> boxes_{};
  std::array<EntryFilter*, DynamicCfg::kBoxes> filters_{};
  // Kept where the gauges are shown or hidden.
  std::array<bool, 2> gaugeShown_{true, true};
};
