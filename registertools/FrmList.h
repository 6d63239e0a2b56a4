#pragma once
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The dump output list: the user composes, from the dump groups that apply
// to the unit and single registers, the list that a special-list dump
// writes. The output list box itself is the selection; it lives as long as
// the window.
class FrmList : public QWidget {
  Q_OBJECT

 public:
  explicit FrmList(QWidget* parent = nullptr);

  // Empties both lists and offers the groups of the connected unit.
  void ListGroups();
  // Lists the groups, shows the window and puts the focus in the group list.
  void ShowGroups();

  // The output list's entries, first to last.
  QStringList OutputList() const;

  QLabel* Label1;
  QListWidget* LstSelection;
  QLabel* Label3;
  QListWidget* LstOutput;
  QPushButton* BtnAddSel;
  QPushButton* BtnRemove;
  QLabel* Label2;
  QLineEdit* TxtRegister;
  QPushButton* BtnAddReg;
  QPushButton* BtnOK;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BtnAddSel_Click();
  void BtnRemove_Click();
  void BtnAddReg_Click();
  void BtnOK_Click();

  bool placed_ = false;
};

// The output list a dump writes: the window's when it exists, else empty.
QStringList DumpOutputListEntries();
