#pragma once
#include <QStringList>

#include "platform/Shell.h"

// Records what the program hands to the desktop. Installs itself while alive.
class RecordingShell : public ShellOpener {
 public:
  explicit RecordingShell(bool answer = true) : answer_(answer) { Shell::SetOpener(this); }
  ~RecordingShell() override { Shell::SetOpener(nullptr); }
  bool Open(const QString& target) override {
    opened << target;
    return answer_;
  }
  QStringList opened;

 private:
  bool answer_;
};
