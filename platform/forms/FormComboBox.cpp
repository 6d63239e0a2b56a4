#include "platform/forms/FormComboBox.h"

FormComboBox::FormComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this] { emit Click(); });
}

bool FormComboBox::SetListIndex(int index) {
  if (index < -1 || index >= count()) return false;
  {
    // The selection changes without Qt's own signals, then the handler runs once.
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  emit Click();
  return true;
}
