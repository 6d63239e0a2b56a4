/*
 * Test doubles that record what a health-check run does to its windows. FakeView keeps each
 * caption by label, the latest status, every status in order, and the OK caption, all in public
 * fields a test reads afterwards. FakeDump records Prepare, Hide and Release, and counts DumpEnded
 * polls, raising the global abort flag on one chosen poll.
 */
#pragma once
// A health-check window and dump window that record what the run does.
#include <QMap>
#include <QStringList>

#include "base/Globals.h"
#include "live/HealthCheck.h"

class FakeView : public HealthCheck::View {
 public:
  void SetCaption(HealthCheck::Label label, const QString& text) override { captions[label] = text; }
  QString Caption(HealthCheck::Label label) const override { return captions.value(label); }
  void SetStatus(const QString& text) override {
    status = text;
    statuses << text;
  }
  void SetOkCaption(const QString& text) override { ok = text; }
  QMap<HealthCheck::Label, QString> captions;
  QString status;
  QStringList statuses;
  QString ok = "OK";
};

class FakeDump : public HealthCheck::DumpWindow {
 public:
  void Prepare() override { prepared = true; }
  // Const because the run only polls. The count is mutable so each call still advances it; the
  // first call sees polls == 1.
  bool DumpEnded() const override {
    ++polls;
    if (polls == abortAtPoll) gAbortRequested = true;
    return endAtPoll > 0 && polls >= endAtPoll;
  }
  void Hide() override { hidden = true; }
  QString FileName() const override { return "dump.txt"; }
  void Release() override { released = true; }
  bool prepared = false;
  bool hidden = false;
  bool released = false;
  // Zero or less never reports the end, so only an abort can end the wait. abortAtPoll 0 likewise
  // never aborts, because polls is at least 1 when compared.
  int endAtPoll = 3;
  int abortAtPoll = 0;
  mutable int polls = 0;
};

