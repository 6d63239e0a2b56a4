#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "configuration/ConfigForm.h"
#include "configuration/SpecialFunction.h"

struct BoardConfigurationRecord;

class HyperlinkLabel;
class FormComboBox;
class LineShape;
class QLabel;
class QLineEdit;
class QPushButton;

// "Special Function Calculation": the kind of quantity the unit calculates
// from its density (register 6) and the constants the chosen kind needs.
// Every accepted change is written at once; OK only hides the window. The
// board configuration read fills it; it reads nothing when shown.
class FrmSpecFN : public QWidget, public ConfigForm::DeviceHeader {
  Q_OBJECT

 public:
  explicit FrmSpecFN(QWidget* parent = nullptr);

  // Shows what a board configuration read recorded for this window; what
  // the read did not reach stays as it was.
  void ApplyBoardConfiguration(const BoardConfigurationRecord& record);
  // See ArrangeSpecialFunctionControls.
  void ArrangeInputs(int16_t fnType);
  // The quadratic's units label and list, refilled with nothing selected.
  void ShowQuadraticUnits(const QuadraticUnits& units);
  // The type list refilled and the entry selected as a user's choice would
  // be (quiet when the caller suppresses events); none selects nothing.
  void ShowTypeList(const QStringList& items, std::optional<int> entry);
  // The name and units lists refilled from the unit's options.
  void FillNameAndUnitsLists();

  QLabel* Label34;
  HyperlinkLabel* LblFNtype;
  HyperlinkLabel* LblFNname;
  HyperlinkLabel* LblFNunits;
  FormComboBox* CmbFNtype;
  FormComboBox* CmbFNname;
  FormComboBox* CmbFNunits;
  // 0 to 2 the formula, 3 "A = ", 4 "Density of water:", 5 "B = ", 6 "C = ",
  // 7 "d = ", 8 and 9 the product densities, 10 "Name:", 11 "Units:".
  std::array<QLabel*, 12> LblSpecFN{};
  std::array<LineShape*, 2> LinSpecFN{};  // the formula's fraction bars
  std::array<QLineEdit*, 4> TxtFNparam{};  // A, B, C, d
  QLineEdit* TxtDensWater;
  QLineEdit* TxtDensA;
  QLineEdit* TxtDensB;
  QPushButton* BtnOK;

  void LblFNtype_Click();
  void CmbFNtype_Click();
  void CmbFNtype_LostFocus();
  void LblFNname_Click();
  void CmbFNname_Click();
  void CmbFNname_LostFocus();
  void LblFNunits_Click();
  void CmbFNunits_Click();
  void CmbFNunits_LostFocus();
  void BtnOK_Click();
  // A click on the window's background: the focus goes to OK.
  void Form_Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void build();
  void buildFormula();
  void wire();
};

// Enables the inputs of a calculation type (and shows the fraction bars for
// the quadratic equation); every other input is disabled but keeps its place
// and contents. The type's own label and list are never disabled.
void ArrangeSpecialFunctionControls(int16_t FnType);

// The quadratic's units label and list for gSpecialFunctionType: register 8's
// current text and options for the quadratic equation, else "(none)" and an
// empty list. No entry is selected.
void FillQuadraticUnitsCombo();

// Refills the type list from the unit and selects the entry of the type that
// register 6 holds, as a user's choice would (its value is written back and
// the window, the output units and the board configuration window follow).
// When register 6 cannot be read, or holds a value that no entry carries,
// nothing is selected or written and the list stays as it was, or unselected.
void SelectSpecialFunctionType();
