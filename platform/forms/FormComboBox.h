#pragma once
#include <QComboBox>

// A drop-down list with the forms runtime's list interface. Setting
// ListIndex from code runs the click handler (`Click()`) as a user's choice
// does; an index outside -1 .. ListCount()-1 changes nothing and runs nothing
// (Qt would clear the selection). -1 clears the selection and runs the
// handler too. A user's choice runs it once, also for the entry already shown.
// `ListDismissed()` follows when the open list closes without a choice
// (Escape, or a click outside it).
//
//   auto* cmb = new FormComboBox(form);
//   cmb->setObjectName("CmbAvg");
//   connect(cmb, &FormComboBox::Click, form, &FrmX::CmbAvg_Click);
//   cmb->SetListIndex(2);   // runs CmbAvg_Click
class FormComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit FormComboBox(QWidget* parent = nullptr);

  int ListIndex() const { return currentIndex(); }
  // False (and nothing changes) when the index is out of range.
  bool SetListIndex(int index);
  int ListCount() const { return count(); }
  QString List(int index) const { return itemText(index); }
  void AddItem(const QString& text) { addItem(text); }
  void Clear() { clear(); }
  QString Text() const { return currentText(); }

 signals:
  void Click();
  void ListDismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool chosen_ = false;  // a choice was made since the list opened
};
