#include "platform/forms/FormComboBox.h"

#include <QAbstractItemView>
#include <QEvent>

FormComboBox::FormComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this] {
    chosen_ = true;
    emit Click();
  });
  // The list's own window: it closes by Escape without the combo's hidePopup.
  view()->window()->installEventFilter(this);
}

bool FormComboBox::SetListIndex(int index) {
  if (index < -1 || index >= count()) return false;
  {
    // The selection changes without Qt's own signals, then the handler runs once.
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  chosen_ = true;
  emit Click();
  return true;
}

bool FormComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->window()) {
    if (event->type() == QEvent::Show) {
      chosen_ = false;
    } else if (event->type() == QEvent::Hide) {
      // A choice is made right after the list closes: only then is it known
      // whether the list was dismissed.
      QMetaObject::invokeMethod(
          this, [this] { if (!chosen_) emit ListDismissed(); }, Qt::QueuedConnection);
    }
  }
  return QComboBox::eventFilter(watched, event);
}
