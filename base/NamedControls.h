#pragma once
#include <QString>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace com {
class ControlHost;
}

// Adds controls to a window one under the other, each with its control name
// as objectName so that other code and tests find it by name.
class NamedControls {
 public:
  explicit NamedControls(QWidget* window);

  QLabel* Label(const QString& name, const QString& text = {});
  QPushButton* Button(const QString& name, const QString& text);
  QComboBox* Combo(const QString& name);
  QLineEdit* TextBox(const QString& name);
  QListWidget* List(const QString& name);
  // The unit-type side bar `barUnitType` down the window's left edge: the
  // side-bar control created by class identifier.
  com::ControlHost* SideBar();

 private:
  template <class C>
  C* add(C* control, const QString& name);
  QWidget* window_;
  QLayout* layout_;
};
