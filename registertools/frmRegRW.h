#pragma once
#include <QWidget>
#include <array>

#include "registertools/RegisterEditor.h"

namespace com {
class ControlHost;
}

class FilledShape;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The register read/write window: one register named by number or found in
// a searchable list, read, and written with a read-back; three lamps show
// the state of the last request.
class frmRegRW : public QWidget {
  Q_OBJECT

 public:
  explicit frmRegRW(QWidget* parent = nullptr);

  // Refills the register list for the connected unit; the register box
  // names the list's first register, the value box is emptied and the
  // data-type text follows: nothing of the previous unit stays. The lamps stay.
  void UpdateState();
  // The focus in the register box.
  void FocusRegister();

  com::ControlHost* barUnitType;  // the unit-type side bar
  QLabel* Label4;
  QLabel* LblSlave;
  QLabel* Label3;
  QLabel* LblSerial;
  QLineEdit* TxtSearchReg;
  QPushButton* BtnDrop;
  QListWidget* LstRegister;
  QLabel* Label1;
  QLineEdit* TxtRegister;
  QLabel* Label2;
  QComboBox* CmbValue;
  QLabel* Label6;
  QLabel* LblDataType;
  QPushButton* BtnRead;
  QPushButton* BtnWrite;
  FilledShape* shpRedLED;
  FilledShape* shpYellowLED;
  FilledShape* shpGreenLED;
  QPushButton* BtnOK;

  // The seams of the requests; tests replace the board-reset notice.
  RegisterEditor::Seams seams;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ShowDataType();
  void SetLED(int lamp, bool lit);
  void SetResetting(bool resetting);
  void ShowValueBox(const RegisterEditor::ValueBox& box);
  void BtnRead_Click();
  void BtnWrite_Click();
  void BtnDrop_Click();
  void LstRegister_Click();
  void TxtSearchReg_Change();
  void FollowTypedRegister();
  void Highlight(int row);
  QStringList Entries() const;
  bool SearchKey(int key, Qt::KeyboardModifiers modifiers);
  void TakeEntry();
  void HideList();

  std::array<FilledShape*, 3> lamps_{};
  bool resetting_ = false;
};
