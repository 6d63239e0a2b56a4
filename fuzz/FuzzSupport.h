#pragma once
// What the fuzz targets share: every message box is answered with OK at once,
// and the error log goes nowhere.
#include "platform/Dialogs.h"

class AnswerOk : public DialogResponder {
 public:
  int Message(const MessageRequest&) override { return Msg::OK; }
  QString Input(const InputRequest&, bool* cancelled) override {
    if (cancelled) *cancelled = true;
    return {};
  }
  QString File(const FileRequest&) override { return {}; }
};

inline void QuietDialogs() {
  static AnswerOk responder;
  Dialogs::SetResponder(&responder);
}
