#pragma once
#include <QWidget>
#include <array>

#include "configuration/DensityMatrix.h"
#include "configuration/FloatEntry.h"

struct BoardConfigurationRecord;

namespace com {
class ControlHost;
}

class FormComboBox;
class LineShape;
class QLabel;
class QLineEdit;
class QPushButton;

// "Referred Density Matrix": five temperatures (highest at the top), four
// density curves measured at each, the referral temperature among the five
// and the units of the referred density. Each accepted entry or choice is
// written to the unit at once; OK checks the table and hides.
class FrmMatRef : public QWidget {
  Q_OBJECT

 public:
  explicit FrmMatRef(QWidget* parent = nullptr);

  // Fills the window from the unit, with the window disabled and its
  // handlers quiet; a stop request ends it silently, partly filled.
  void ReadMaterialReference();
  // The slave address and serial number that a board configuration read
  // recorded.
  void ApplyBoardConfiguration(const BoardConfigurationRecord& record);

  com::ControlHost* barUnitType;  // the unit-type side bar

  QLabel* Label7;
  FormComboBox* CmbUnits;
  QLabel* Label1;
  QLabel* Label2;
  std::array<QLineEdit*, DensityMatrix::kRows> TxtTemp{};
  std::array<QLineEdit*, DensityMatrix::kDensities> TxtRefEntry{};
  std::array<LineShape*, 8> Line{};  // Line1 to Line8
  QLabel* Label6;
  QLabel* Label3;
  FormComboBox* CmbRefTemp;
  QPushButton* BtnOK;
  QLabel* Label4;
  QLabel* LblSlave;
  QLabel* Label5;
  QLabel* LblSerial;

  void CmbUnits_Click();
  void CmbRefTemp_Click();
  void BtnOK_Click();

 private:
  void build();
  EntryOutcome TxtTemp_Commit(int row);
  EntryOutcome TxtRefEntry_Commit(int box);
  void RebuildReferenceList();
};
