#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/Help.h"

// Records every help call instead of opening the viewer. Installs itself while alive.
class RecordingHelp : public Help::Backend {
 public:
  struct Call {
    QPointer<QWidget> owner;
    QString helpFile;
    int command;
    unsigned long data;
  };
  RecordingHelp() { Help::SetBackend(this); }
  ~RecordingHelp() override { Help::SetBackend(nullptr); }
  bool WinHelp(QWidget* owner, const QString& helpFile, int command, unsigned long data) override {
    calls.append({owner, helpFile, command, data});
    return true;
  }
  QList<Call> calls;
};
