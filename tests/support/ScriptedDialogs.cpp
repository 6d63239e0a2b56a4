/*
 * Every request is appended to its record list before any answer is chosen, so a test sees
 * cancelled and default-answered requests too; each answer queue is consumed in order, one entry
 * per request of its kind.
 */
#include "support/ScriptedDialogs.h"

int ScriptedDialogs::Message(const MessageRequest& r) {
  messages << r;
  // Runs before the queue is looked at, so an answer it enqueues with AnswerMessage is the one
  // this message gets.
  if (whileMessageOpen) whileMessageOpen();
  if (!messageAnswers_.isEmpty()) return messageAnswers_.dequeue();
  static const int first[] = {Msg::OK, Msg::OK, Msg::Abort, Msg::Yes, Msg::Yes, Msg::Retry};
  static const int second[] = {Msg::OK, Msg::Cancel, Msg::Retry, Msg::No, Msg::No, Msg::Cancel};
  static const int third[] = {Msg::OK, Msg::Cancel, Msg::Ignore, Msg::Cancel, Msg::No, Msg::Cancel};
  // Button codes above 5 fall back to column 0, where all three tables give OK; default buttons
  // other than 1 and 2 use `first`. For example, buttons 3 with default button 1 gives second[3],
  // which is No.
  const int b = Msg::Buttons(r.style) <= 5 ? Msg::Buttons(r.style) : 0;
  switch (Msg::DefaultButton(r.style)) {
    case 1: return second[b];
    case 2: return third[b];
    default: return first[b];
  }
}

QString ScriptedDialogs::Input(const InputRequest& r, bool* cancelled) {
  inputs << r;
  // With nothing scripted, the input reads as cancelled and the text is empty.
  if (inputAnswers_.isEmpty()) {
    if (cancelled) *cancelled = true;
    return {};
  }
  if (cancelled) *cancelled = false;
  return inputAnswers_.dequeue();
}

QString ScriptedDialogs::File(const FileRequest& r) {
  files << r;
  return fileAnswers_.isEmpty() ? QString() : fileAnswers_.dequeue();
}
