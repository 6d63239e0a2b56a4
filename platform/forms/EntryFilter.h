#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;

// The key and focus filter of an entry box, installed on the box:
// - Characters go through `keyPress` first (as the forms runtime's KeyPress
//   handler): it returns the character to insert (possibly changed, such as
//   'e' to 'E') or a null QChar to swallow it. Without one every printable
//   character passes.
// - Enter (Return or keypad Enter) is swallowed and emits `Committed()`.
// - Backspace edits as usual (it is offered to `keyPress` as '\b' first).
// - Tab and Shift+Tab move the focus to the next or previous control.
// - Select-all and copy (Ctrl+A, Ctrl+C) work as in every text box: they put
//   no character into the box.
// - Every other control character (Escape, Ctrl+letter, ...) and every way of
//   pasting (Ctrl+V, Shift+Insert, the context menu, dropping, the X11 middle
//   button) are swallowed; cursor keys and Delete work as usual. A free-text
//   box (a file name) calls LetOtherKeysPass(): then only Enter is taken.
// - `FocusLost()` is emitted when the focus moves to another control. A focus
//   loss caused by a message box or another window coming to the front, or by
//   a menu or popup, is not a focus loss and emits nothing.
// - `UserEdited()` tells whether the user changed the text since code last
//   set it (setText) or called ClearEdited(). `Changed()` tells whether the
//   text the user edited differs from the one code last put in or the last
//   accepted one (`Accept()`): a box that code filled, or whose entry was
//   written, writes nothing more until the user types something else.
//   `Revert()` puts that text back.
// - Text that code puts in shows from its start, also when it is wider than
//   the box, and so does the box's text once the focus has left it.
// - `ShownValue()` is the number that the text code put in stands for, when
//   code said so (`SetShownValue`): a box showing a rounded value compares an
//   entry with it. Code that puts in other text, or `Accept()`, forgets it.
//
//   auto* filter = new EntryFilter(Txt4Val_0, [](QChar c) { return AcceptFloatKey(c); });
//   connect(filter, &EntryFilter::Committed, form, [=] { Txt4Val_KeyPress(0, 13); });
//   connect(filter, &EntryFilter::FocusLost, form, [=] { Txt4Val_LostFocus(0); });
class EntryFilter : public QObject {
  Q_OBJECT
 public:
  using KeyPress = std::function<QChar(QChar)>;

  // The filter becomes a child of the box and lives as long as it.
  explicit EntryFilter(QLineEdit* box, KeyPress keyPress = {});

  // Control characters and every way of pasting reach the box.
  void LetOtherKeysPass();

  bool UserEdited() const { return edited_; }
  void ClearEdited() { edited_ = false; }
  void MarkEdited() { edited_ = true; }

  bool Changed() const;
  // The text code last put in, or the last accepted one.
  const QString& AcceptedText() const { return accepted_; }
  // The box's text is the accepted one from now on.
  void Accept();
  // The box shows the text code last put in or last accepted.
  void Revert();

  void SetShownValue(std::optional<double> value) { shownValue_ = value; }
  std::optional<double> ShownValue() const { return shownValue_; }

 signals:
  void Committed();
  void FocusLost();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool keyEvent(QKeyEvent* key);
  QLineEdit* box_;
  KeyPress keyPress_;
  bool freeText_ = false;
  bool edited_ = false;
  bool userChange_ = false;  // the text change under way comes from the user
  QString accepted_;         // the text code put in, or the last accepted one
  std::optional<double> shownValue_;
};

// The filter of a box, if one is installed.
EntryFilter* EntryFilterOf(QLineEdit* box);

// Whether a focus-out reason is a real move of the focus within the window
// (not a message box, another application, a menu or a popup).
bool IsRealFocusLoss(Qt::FocusReason reason);
