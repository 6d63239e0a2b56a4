#include "platform/forms/OptionGroup.h"

#include <QRadioButton>

OptionGroup::OptionGroup(QObject* parent) : QObject(parent) {}

void OptionGroup::Add(QRadioButton* button, int id) {
  // The group keeps the exclusivity itself, so that no button may be checked.
  button->setAutoExclusive(false);
  button->setChecked(false);
  buttons_[id] = button;
  connect(button, &QRadioButton::clicked, this, [this, id] { userClicked(id); });
}

void OptionGroup::setChecked(int id) {
  selected_ = id;
  for (auto& [key, button] : buttons_) {
    const QSignalBlocker block(button);
    button->setChecked(key == id);
  }
}

void OptionGroup::Select(int id) {
  if (id != kNone && !buttons_.count(id)) return;
  setChecked(id);
  if (id != kNone) emit clicked(id);
}

void OptionGroup::userClicked(int id) {
  // A click on the selected button would uncheck it (the buttons are not
  // auto-exclusive); it stays selected and nothing runs.
  const bool changed = selected_ != id;
  setChecked(id);
  if (changed) emit clicked(id);
}
