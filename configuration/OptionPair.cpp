#include "configuration/OptionPair.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>

#include "base/ScopeGuards.h"
#include "platform/forms/EntryFilter.h"
#include "platform/forms/FormComboBox.h"

void OpenOptionPair(QLabel* label, FormComboBox* combo) {
  {
    const SuppressEventsGuard quiet;
    combo->SetListIndex(-1);
    for (int i = 0; i < combo->ListCount(); ++i)
      if (combo->List(i) == label->text()) combo->SetListIndex(i);
  }
  label->hide();
  combo->show();
  combo->raise();
  combo->setFocus();
  // One click on the label opens the list itself.
  combo->showPopup();
}

void CloseOptionPair(QLabel* label, FormComboBox* combo) {
  combo->hidePopup();
  if (combo->ListIndex() != -1) label->setText(combo->Text());
  combo->hide();
  label->show();
  label->lower();
}

void CommitOptionPair(QLabel* label, FormComboBox* combo, const std::function<void(const QString&)>& choose) {
  if (!(gSuppressEvents & kSuppressCodeChange)) {
    QCoreApplication::processEvents();
    choose(combo->Text());
  }
  CloseOptionPair(label, combo);
}

OptionComboWatch::OptionComboWatch(FormComboBox* combo) : QObject(combo), combo_(combo) {
  combo->installEventFilter(this);
  // A list closed without a choice ends the editing as Esc does.
  connect(combo, &FormComboBox::ListDismissed, this, [this, combo] {
    if (combo->isVisible()) emit FocusLost();
  });
}

bool OptionComboWatch::eventFilter(QObject* /*watched*/, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // While the list is open the focus is its own; its closing decides.
    if (IsRealFocusLoss(static_cast<QFocusEvent*>(event)->reason()) && !combo_->view()->isVisible()) emit FocusLost();
  } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    combo_->hidePopup();
    emit Escape();
    return true;
  }
  return false;
}
