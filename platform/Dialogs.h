#pragma once
#include <QString>
#include <QStringList>

// Message boxes, input boxes and file browsing. Every window asks through
// here; tests install a responder that records each request and answers it,
// so no test ever waits on a real modal dialog.
namespace Msg {
// Buttons, icon and default button combine with |, as in a classic MsgBox style.
enum Style : int {
  OKOnly = 0,
  OKCancel = 1,
  AbortRetryIgnore = 2,
  YesNoCancel = 3,
  YesNo = 4,
  RetryCancel = 5,
  Critical = 16,
  Question = 32,
  Exclamation = 48,
  Information = 64,
  DefaultButton1 = 0,
  DefaultButton2 = 256,
  DefaultButton3 = 512,
};
enum Result : int { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

inline int Buttons(int style) { return style & 0x0F; }
inline int Icon(int style) { return style & 0xF0; }
inline int DefaultButton(int style) { return (style & 0xF00) >> 8; }  // 0-based
}  // namespace Msg

struct MessageRequest {
  QString text;
  QString title;  // already resolved: the application title when none was given
  int style = 0;
};

struct InputRequest {
  QString prompt;
  QString title;
  QString defaultText;
};

struct FileRequest {
  bool save = false;
  QString title;
  QString initialPath;
  QString filter;  // Qt filter text, e.g. "Text files (*.txt);;All files (*)"
  bool newName = false;  // an open dialog that also takes the name of a file not there yet
};

class DialogResponder {
 public:
  virtual ~DialogResponder() = default;
  virtual int Message(const MessageRequest& request) = 0;
  // A message shown without waiting for it to be closed (OK only); returns a
  // number (above 0) that names it to CloseNotice. By default it is answered
  // as a message box, and there is nothing left to close.
  virtual int Notice(const MessageRequest& request) {
    Message(request);
    return 0;
  }
  // Takes the notice down if it is still on the screen.
  virtual void CloseNotice(int /*notice*/) {}
  // A notice is still on the screen.
  virtual bool NoticeShowing() const { return false; }
  // Empty optional text on cancel: the caller sees "" as with a classic InputBox.
  virtual QString Input(const InputRequest& request, bool* cancelled) = 0;
  // Empty on cancel.
  virtual QString File(const FileRequest& request) = 0;
};

namespace Dialogs {

// The title a box without a title of its own shows.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

int MsgBox(const QString& text, int style = Msg::OKOnly, const QString& title = {});
// A message with an OK button that stays on the screen while the program
// goes on; Notice returns at once, with the number CloseNotice takes it down
// by when its cause has gone before the user closed it (0: nothing to close).
// NoticeShowing: the last one is still open.
int Notice(const QString& text, int style = Msg::OKOnly, const QString& title = {});
void CloseNotice(int notice);
bool NoticeShowing();
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                 bool* cancelled = nullptr);
QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter);
QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter);
// An open dialog that accepts an existing file or a new name, without asking
// about overwriting.
QString GetFileName(const QString& title, const QString& initialPath, const QString& filter);

// nullptr restores the real dialogs. The caller keeps ownership.
void SetResponder(DialogResponder* responder);

// For a run without a display: each message box becomes a line "title: text"
// on standard error, answered as closing the box answers; input and file
// requests are cancelled. SetResponder(nullptr) restores the real dialogs.
void UseStandardError();

}  // namespace Dialogs
