#pragma once
#include <QWidget>
#include <array>

#include "configuration/ViscosityReferral.h"

namespace com {
class ControlHost;
}

class FormComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The viscosity referral editor "Referred Viscosity Curves": the source of
// the referred viscosity, the referral temperature and the four curves' eight
// points. Each accepted entry is written to the unit at once; OK only checks
// that no box is empty. Its decisions and device traffic are in
// ViscosityReferral.
class FrmViscRef : public QWidget, private ViscosityReferral::View {
  Q_OBJECT

 public:
  explicit FrmViscRef(QWidget* parent = nullptr);

  // Reads the referred-viscosity source, temperature and curves.
  void ReadViscosityReference();
  // Writes the box's text to the register when it is a valid number.
  EntryOutcome UpdateValue(int16_t iRegister, QLineEdit* txtValue);

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* LblSlave;
  QLabel* LblSerial;
  FormComboBox* CmbSource;
  QLineEdit* TxtRefTemp;
  std::array<QLineEdit*, ViscosityReferral::kPoints> TxtTemp{};
  std::array<QLineEdit*, ViscosityReferral::kPoints> TxtViscPoint{};
  QPushButton* BtnOK;

 private:
  // View
  void ClearBoxes() override;
  void SetReading(bool reading) override;
  void ShowSlaveAndSerial(const QString& slave, const QString& serial) override;
  void SelectSource(int32_t value) override;
  void ShowBox(int16_t reg, const ShownNumber& number) override;

  QLineEdit* BoxOf(int16_t reg) const;
  EntryOutcome Commit(int16_t reg);
  void CmbSource_Click();
  void BtnOK_Click();

  bool mReportingError = false;
};
