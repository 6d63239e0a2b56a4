/*
 * Keeps the tracked files and the ender as function-local statics. EndProgramNow flushes and
 * closes the files, flushes C streams, calls the ender if one is set, and then calls _exit.
 */
#include "base/ProcessEnd.h"

#include <unistd.h>

#include <QFileDevice>
#include <QPointer>
#include <cstdio>
#include <vector>

namespace {
std::vector<QPointer<QFileDevice>>& trackedFiles() {
  static std::vector<QPointer<QFileDevice>> files;
  return files;
}
ProcessEnd::Ender& ender() {
  static ProcessEnd::Ender current;
  return current;
}
}  // namespace

namespace ProcessEnd {

void TrackOpenFile(QFileDevice* file) {
  auto& files = trackedFiles();
  // Destroyed files read as null through QPointer, and dropping them on each add keeps the list
  // short.
  std::erase_if(files, [](const QPointer<QFileDevice>& f) { return f.isNull(); });
  files.emplace_back(file);
}

void FlushOpenFiles() {
  for (const QPointer<QFileDevice>& f : trackedFiles()) {
    if (f && f->isOpen()) {
      f->flush();
      f->close();
    }
  }
  trackedFiles().clear();
  std::fflush(nullptr);
}

void SetEnder(Ender e) { ender() = std::move(e); }

}  // namespace ProcessEnd

void EndProgramNow(int code) {
  ProcessEnd::FlushOpenFiles();
  if (ender()) ender()(code);
  // No exit handlers, no static destructors: the windows must not see a close.
  _exit(code);
}
