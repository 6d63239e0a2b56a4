#pragma once
#include <QObject>
#include <QString>
#include <functional>

class FormComboBox;
class QLabel;

// In-place option editing on the configuration windows: a value label shows
// the option's text, and its option combo lies hidden at the same place.
// Clicking the label opens the combo with its list open (OpenOptionPair); the
// window's Click handler writes the choice; losing the focus, Esc or closing
// the list without a choice closes it (CloseOptionPair) and writes nothing.
// The option lookup and write are in OptionEditing.h.

// Opens the pair: selects (with event suppression, so nothing is written)
// the last entry whose text equals the label's caption, or none; hides the
// label and shows the combo in front, with the focus.
void OpenOptionPair(QLabel* label, FormComboBox* combo);

// Closes the pair: the label takes the combo's text when an entry is
// selected; the combo is hidden and the label shown again behind it.
void CloseOptionPair(QLabel* label, FormComboBox* combo);

// A combo's click: unless controls are being changed by code (then nothing
// is looked up or written), yields once to window events and runs `choose`
// with the combo's text; either way the pair closes.
void CommitOptionPair(QLabel* label, FormComboBox* combo, const std::function<void(const QString&)>& choose);

// Watches an option combo: `FocusLost()` on a real move of the focus (not a
// message box, another window or the combo's own drop-down list) and when
// its open list closes without a choice (Esc in the list, a click outside
// it); `Escape()` for Esc in the closed combo, which the combo does not see.
class OptionComboWatch : public QObject {
  Q_OBJECT
 public:
  explicit OptionComboWatch(FormComboBox* combo);

 signals:
  void FocusLost();
  void Escape();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormComboBox* combo_;
};
