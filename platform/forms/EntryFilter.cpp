#include "platform/forms/EntryFilter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
bool IsCharacter(const QString& text) {
  return text.size() == 1 && text.front().unicode() >= 0x20 && text.front().unicode() != 0x7f;
}
}  // namespace

bool IsRealFocusLoss(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
         reason != Qt::MenuBarFocusReason;
}

EntryFilter::EntryFilter(QLineEdit* box, KeyPress keyPress)
    : QObject(box), box_(box), keyPress_(std::move(keyPress)), accepted_(box->text()) {
  box_->setContextMenuPolicy(Qt::NoContextMenu);
  box_->setAcceptDrops(false);
  box_->installEventFilter(this);
  // A user's change emits textEdited before textChanged; a change by code
  // emits textChanged alone and ends the edit.
  connect(box_, &QLineEdit::textEdited, this, [this] { edited_ = userChange_ = true; });
  connect(box_, &QLineEdit::textChanged, this, [this] {
    if (!userChange_) {
      edited_ = false;
      accepted_ = box_->text();
      shownValue_.reset();
      // A number wider than the box shows its start ("1.00025E+03", not ".00025E+03").
      box_->setCursorPosition(0);
    }
    userChange_ = false;
  });
}

void EntryFilter::LetOtherKeysPass() {
  freeText_ = true;
  box_->setContextMenuPolicy(Qt::DefaultContextMenu);
  box_->setAcceptDrops(true);
}

bool EntryFilter::Changed() const { return edited_ && box_->text() != accepted_; }

void EntryFilter::Accept() {
  accepted_ = box_->text();
  edited_ = false;
  shownValue_.reset();
}

void EntryFilter::Revert() {
  const std::optional<double> shown = shownValue_;
  if (box_->text() != accepted_) box_->setText(accepted_);
  shownValue_ = shown;
  edited_ = false;
}

EntryFilter* EntryFilterOf(QLineEdit* box) {
  return box ? box->findChild<EntryFilter*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool EntryFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return keyEvent(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
      // Keeps the window's shortcuts from taking the box's paste keys.
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->matches(QKeySequence::Paste)) event->accept();
      return false;
    }
    case QEvent::MouseButtonRelease:
      // The X11 selection is pasted by the middle button.
      return !freeText_ && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::FocusOut:
      // A box being deleted with its window loses the focus too: it is no
      // box any more (nor is its window a window), and nothing is committed.
      if (!qobject_cast<QLineEdit*>(watched)) return false;
      if (IsRealFocusLoss(static_cast<QFocusEvent*>(event)->reason())) {
        // A text wider than the box shows its start once the box is left, as
        // a number's first digits say most about it.
        box_->setCursorPosition(0);
        emit FocusLost();
      }
      return false;
    default:
      return false;
  }
}

// True when the key is swallowed.
bool EntryFilter::keyEvent(QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    emit Committed();
    return true;
  }
  // Select-all and copy put no character into the box; a free-text box takes
  // every other key that is not a character as well, pasting included.
  if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)) return false;
  const bool command = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (freeText_ && (command || !IsCharacter(key->text()))) return false;
  if (key->matches(QKeySequence::Paste)) return true;
  // Tab and Shift+Tab move the focus, as in every other control of the window.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
      (key->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier)
    return false;
  if (key->key() == Qt::Key_Backspace) {
    return keyPress_ && keyPress_(QChar(8)).isNull();
  }
  const QString text = key->text();
  if (text.isEmpty()) return false;  // cursor keys, Delete, Home, End, modifiers
  if (!IsCharacter(text)) return true;  // control characters
  const QChar c = text.front();
  if (!keyPress_) return false;
  const QChar changed = keyPress_(c);
  if (changed.isNull()) return true;
  if (changed == c) return false;
  userChange_ = true;
  box_->insert(QString(changed));
  edited_ = true;
  return true;
}
