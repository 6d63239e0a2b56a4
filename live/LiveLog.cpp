#include "live/LiveLog.h"

#include <QCoreApplication>
#include <QFile>
#include <memory>

#include "app/LivePacing.h"

namespace {
std::unique_ptr<QFile>& logFile() {
  static std::unique_ptr<QFile> file;
  return file;
}
}  // namespace

void OpenLiveLog(const QString& file, bool append) {
  CloseLiveLog();
  auto log = std::make_unique<QFile>(file);
  const QIODevice::OpenMode mode = QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
  if (log->open(mode)) logFile() = std::move(log);
}

void CloseLiveLog() {
  if (logFile()) logFile()->close();
  logFile().reset();
}

bool LiveLogOpen() { return logFile() != nullptr; }

void LogLiveDisplaySample() {
  QCoreApplication::processEvents();
  WaitForNextWholeSecond();
}
