#pragma once
#include <QList>
#include <QQueue>
#include <functional>

#include "platform/Dialogs.h"

// Records every dialog request and answers from a script. A message with no
// scripted answer gets its default button; an input with none is cancelled;
// a file request with none is cancelled. Installs itself while alive.
class ScriptedDialogs : public DialogResponder {
 public:
  ScriptedDialogs() { Dialogs::SetResponder(this); }
  ~ScriptedDialogs() override { Dialogs::SetResponder(nullptr); }

  void AnswerMessage(int result) { messageAnswers_.enqueue(result); }
  void AnswerInput(const QString& text) { inputAnswers_.enqueue(text); }
  void AnswerFile(const QString& path) { fileAnswers_.enqueue(path); }

  int Message(const MessageRequest& r) override;
  // Recorded in `messages` and in `notices`; the program goes on at once.
  // Numbered by its place in `notices`, from 1.
  int Notice(const MessageRequest& r) override {
    messages << r;
    notices << r;
    return static_cast<int>(notices.size());
  }
  // Recorded in `closedNotices`; the last one closed is no longer showing.
  void CloseNotice(int notice) override {
    closedNotices << notice;
    if (notice == notices.size()) noticeShowing = false;
  }
  bool NoticeShowing() const override { return noticeShowing; }
  QString Input(const InputRequest& r, bool* cancelled) override;
  QString File(const FileRequest& r) override;

  QList<MessageRequest> messages;
  QList<MessageRequest> notices;
  bool noticeShowing = false;  // as the test says: the user has not closed the last notice
  QList<int> closedNotices;    // the notices the program took down, by number
  // Runs while a message box waits for its answer (time passing with the box up).
  std::function<void()> whileMessageOpen;
  QList<InputRequest> inputs;
  QList<FileRequest> files;

  const MessageRequest& LastMessage() const { return messages.last(); }

 private:
  QQueue<int> messageAnswers_;
  QQueue<QString> inputAnswers_;
  QQueue<QString> fileAnswers_;
};
