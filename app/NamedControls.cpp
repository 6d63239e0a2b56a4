/*
 * Adds named controls to a window's layout one after another. Each factory creates the control
 * with the window as parent, then add sets its object name and appends it.
 */
#include "app/NamedControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NamedControls::NamedControls(QWidget* window) : window_(window) {
  layout_ = window->layout();
  // A layout already on the window is reused. Otherwise a vertical one is created, so the controls
  // stack top to bottom in call order.
  if (!layout_) layout_ = new QVBoxLayout(window);
}

template <class C>
C* NamedControls::add(C* control, const QString& name) {
  // Lets the control be found later by this name.
  control->setObjectName(name);
  layout_->addWidget(control);
  return control;
}

QLabel* NamedControls::Label(const QString& name, const QString& text) {
  return add(new QLabel(text, window_), name);
}

QPushButton* NamedControls::Button(const QString& name, const QString& text) {
  return add(new QPushButton(text, window_), name);
}

QComboBox* NamedControls::Combo(const QString& name) { return add(new QComboBox(window_), name); }

QLineEdit* NamedControls::TextBox(const QString& name) { return add(new QLineEdit(window_), name); }

QListWidget* NamedControls::List(const QString& name) { return add(new QListWidget(window_), name); }
