/*
 * Turns classic MsgBox style numbers into Qt dialogs through one replaceable DialogResponder
 * pointer. That pointer starts at a Qt responder; a standard-error responder or a caller's own can
 * replace it. The Dialogs functions fill in the application title when none is given, then pass a
 * request to the current responder. Message boxes run modally and map the clicked Qt button back
 * to a classic result. Notices are non-modal boxes kept in a numbered map, so they can be closed
 * later.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>
#include <map>

namespace {

struct ButtonSpec {
  QMessageBox::StandardButton qt;
  int result;
};

QList<ButtonSpec> buttonsFor(int style) {
  // Only the low four bits choose buttons: YesNo|Question|DefaultButton2 = 4+32+256 = 292 gives 4,
  // Yes then No. The order of each list is the order DefaultButton indexes.
  switch (Msg::Buttons(style)) {
    case Msg::OKCancel:
      return {{QMessageBox::Ok, Msg::OK}, {QMessageBox::Cancel, Msg::Cancel}};
    case Msg::AbortRetryIgnore:
      return {{QMessageBox::Abort, Msg::Abort}, {QMessageBox::Retry, Msg::Retry}, {QMessageBox::Ignore, Msg::Ignore}};
    case Msg::YesNoCancel:
      return {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}, {QMessageBox::Cancel, Msg::Cancel}};
    case Msg::YesNo:
      return {{QMessageBox::Yes, Msg::Yes}, {QMessageBox::No, Msg::No}};
    case Msg::RetryCancel:
      return {{QMessageBox::Retry, Msg::Retry}, {QMessageBox::Cancel, Msg::Cancel}};
    // Any other button code, 6 through 15 included, falls back to a lone OK.
    default:
      return {{QMessageBox::Ok, Msg::OK}};
  }
}

// What closing the box with Escape or its title bar answers.
int escapeResult(int style) {
  // AbortRetryIgnore and YesNo have no Cancel, so closing them answers Abort or No.
  switch (Msg::Buttons(style)) {
    case Msg::OKCancel:
    case Msg::YesNoCancel:
    case Msg::RetryCancel:
      return Msg::Cancel;
    case Msg::YesNo:
      return Msg::No;
    case Msg::AbortRetryIgnore:
      return Msg::Abort;
    default:
      return Msg::OK;
  }
}

// Title, text, icon, buttons and the default button of a box.
QList<ButtonSpec> Fill(QMessageBox& box, const MessageRequest& r) {
  box.setWindowTitle(r.title);
  box.setText(r.text);
  switch (Msg::Icon(r.style)) {
    case Msg::Critical: box.setIcon(QMessageBox::Critical); break;
    case Msg::Question: box.setIcon(QMessageBox::Question); break;
    case Msg::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Msg::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const QList<ButtonSpec> specs = buttonsFor(r.style);
  for (const ButtonSpec& s : specs) box.addButton(s.qt);
  const int def = Msg::DefaultButton(r.style);
  // DefaultButton is a 0-based index into specs. DefaultButton3 (512) gives 2, which exists only
  // in the three-button styles; beyond the list no default is set here.
  if (def < specs.size()) box.setDefaultButton(specs[def].qt);
  return specs;
}

class QtResponder : public DialogResponder {
 public:
  int Notice(const MessageRequest& r) override {
    // Owned by nobody but itself: it goes when it is closed.
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    MessageRequest okOnly = r;
    // Button and default bits are dropped and only the icon is kept, so a notice shows OK alone.
    okOnly.style = Msg::Icon(r.style);
    Fill(*box, okOnly);
    // Boxes that deleted themselves on close have null pointers; dropping them before each new
    // notice keeps the map to boxes possibly still open.
    std::erase_if(notices_, [](const auto& open) { return open.second.isNull(); });
    // Numbers start at 1 and only grow, so 0 never names a notice; Dialogs::CloseNotice skips 0
    // and below.
    notices_[++lastNotice_] = box;
    box->show();
    return lastNotice_;
  }
  void CloseNotice(int notice) override {
    const auto open = notices_.find(notice);
    if (open == notices_.end()) return;
    if (open->second) open->second->close();
    notices_.erase(open);
  }
  // Only the most recent notice counts; an older one still open does not make this true.
  bool NoticeShowing() const override {
    const auto last = notices_.find(lastNotice_);
    return last != notices_.end() && last->second && last->second->isVisible();
  }
  int Message(const MessageRequest& r) override {
    // On the heap behind a guard: the parent may be deleted while the box
    // is open, and would then delete the box with it.
    QPointer<QMessageBox> box = new QMessageBox(QApplication::activeWindow());
    const QList<ButtonSpec> specs = Fill(*box, r);
    box->exec();
    // If the parent's deletion took the box with it during exec, no button can be read, so the
    // answer is what closing gives.
    if (!box) return escapeResult(r.style);
    // When no listed button was clicked, the result stays at the closing answer.
    int result = escapeResult(r.style);
    QAbstractButton* clicked = box->clickedButton();
    for (const ButtonSpec& s : specs)
      if (clicked && box->standardButton(clicked) == s.qt) result = s.result;
    delete box;
    return result;
  }

  QString Input(const InputRequest& r, bool* cancelled) override {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), r.title, r.prompt, QLineEdit::Normal,
                                         r.defaultText, &ok);
    if (cancelled) *cancelled = !ok;
    // On cancel, typed text is discarded so the caller gets an empty string.
    return ok ? text : QString();
  }

  QString File(const FileRequest& r) override {
    if (r.save) return QFileDialog::getSaveFileName(QApplication::activeWindow(), r.title, r.initialPath, r.filter);
    if (r.newName) {
      QFileDialog dialog(QApplication::activeWindow(), r.title, r.initialPath, r.filter);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      // AnyFile lets a name that does not exist yet through. value(0) gives an empty string when
      // nothing was selected.
      dialog.setFileMode(QFileDialog::AnyFile);
      return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), r.title, r.initialPath, r.filter);
  }

 private:
  // The notices not yet known to be closed, by number.
  std::map<int, QPointer<QMessageBox>> notices_;
  int lastNotice_ = 0;
};

// Without a display: every message goes to standard error and is answered as
// closing the box would answer it; input and file requests are cancelled.
class StandardErrorResponder : public DialogResponder {
 public:
  int Message(const MessageRequest& r) override {
    // The line takes the form "title: text", converted to the local 8-bit encoding.
    const QByteArray line = (r.title + QStringLiteral(": ") + r.text).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return escapeResult(r.style);
  }
  QString Input(const InputRequest&, bool* cancelled) override {
    if (cancelled) *cancelled = true;
    return QString();
  }
  QString File(const FileRequest&) override { return QString(); }
};

DialogResponder* qtResponder() {
  static QtResponder qt;
  return &qt;
}
DialogResponder*& responder() {
  // Starts at the Qt responder; SetResponder and UseStandardError replace it.
  static DialogResponder* current = qtResponder();
  return current;
}

QString& appTitle() {
  static QString title = QStringLiteral("Varnel V6.2");
  return title;
}

}  // namespace

namespace Dialogs {

QString ApplicationTitle() { return appTitle(); }
void SetApplicationTitle(const QString& title) { appTitle() = title; }

int MsgBox(const QString& text, int style, const QString& title) {
  // The title is resolved here, so every responder receives a non-empty title unless the
  // application title itself is empty.
  MessageRequest r{text, title.isEmpty() ? appTitle() : title, style};
  return responder()->Message(r);
}

int Notice(const QString& text, int style, const QString& title) {
  return responder()->Notice(MessageRequest{text, title.isEmpty() ? appTitle() : title, style});
}

void CloseNotice(int notice) {
  if (notice > 0) responder()->CloseNotice(notice);
}

bool NoticeShowing() { return responder()->NoticeShowing(); }

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) {
  InputRequest r{prompt, title.isEmpty() ? appTitle() : title, defaultText};
  // Starts false, so a responder that never sets it counts as not cancelled.
  bool c = false;
  QString text = responder()->Input(r, &c);
  if (cancelled) *cancelled = c;
  return c ? QString() : text;
}

QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter) {
  return responder()->File(FileRequest{false, title, initialPath, filter, false});
}

QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter) {
  return responder()->File(FileRequest{true, title, initialPath, filter, false});
}

QString GetFileName(const QString& title, const QString& initialPath, const QString& filter) {
  return responder()->File(FileRequest{false, title, initialPath, filter, true});
}

void SetResponder(DialogResponder* r) { responder() = r ? r : qtResponder(); }

void UseStandardError() {
  static StandardErrorResponder standardError;
  responder() = &standardError;
}

}  // namespace Dialogs
