#pragma once
#include <QWidget>
#include <cstdint>

#include "configuration/FloatEntry.h"

struct BoardConfigurationRecord;

namespace com {
class ControlHost;
}

class FormComboBox;
class LineShape;
class OptionGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "API Referral": the product whose petroleum tables refer the density, its
// constants K0 and K1, the reference temperature and pressure and a second
// reference temperature. Every choice and accepted entry is written to the
// unit at once; OK checks and hides. It reads nothing itself: the board
// configuration read fills it.
class FrmAPIref : public QWidget {
  Q_OBJECT

 public:
  explicit FrmAPIref(QWidget* parent = nullptr);

  // The preset K0 and K1 of gasolines, jet fuels and fuel oils, whether or
  // not the window exists.
  static void GetExtendedAPIProductTypeFactors(float& rfK0Gas, float& rfK1Gas, float& rfK0Jet, float& rfK1Jet,
                                               float& rfK0Fuel, float& rfK1Fuel);
  // K0 and K1 are open for entry only for "General refined" and "User K0 & K1".
  void FactorBoxStateFromProductType();
  // Shows what a board configuration read recorded for this window; what
  // the read did not reach stays as it was.
  void ApplyBoardConfiguration(const BoardConfigurationRecord& record);

  com::ControlHost* barUnitType;  // the unit-type side bar

  QLabel* Label1;
  FormComboBox* CmbProduct;
  QLabel* Label2;
  QLineEdit* TxtK0;
  QLabel* LblK0Set;
  QLabel* Label3;
  QLineEdit* TxtK1;
  QLabel* LblK1Set;
  QLabel* Label6;
  QRadioButton* BtnMetric;
  QRadioButton* BtnImperial;
  QRadioButton* btnUserTemp;
  QLabel* lblUserTempLegend;
  QLineEdit* txtUserTemp;
  LineShape* Line1;
  QLabel* lblRefTemp2Legend;
  QLineEdit* txtRefTemp2;
  QPushButton* BtnOK;
  QLabel* Label4;
  QLabel* LblSlave;
  QLabel* Label5;
  QLabel* LblSerial;

  // The reference options (ids: 0 metric, 1 imperial, 2 user temperature);
  // none selected until the board configuration read selects one.
  OptionGroup* Reference;
  static constexpr int kMetric = 0;
  static constexpr int kImperial = 1;
  static constexpr int kUserTemperature = 2;

  void CmbProduct_Click();
  void BtnMetric_Click();
  void BtnImperial_Click();
  void btnUserTemp_Click();
  void BtnOK_Click();

 private:
  void build();
  // The commit of one of the four number boxes: checks and writes its text.
  EntryOutcome ProcessEntryKey(QLineEdit* box, const QString& fieldName, int16_t reg);
  // The user chose "User temp." since the unit's conditions were read: its
  // pressure, and the temperature, go to the unit with the first temperature
  // written, or at OK.
  bool userReferenceChosen_ = false;
  void ShowUserTemperature(bool enabled);
};
