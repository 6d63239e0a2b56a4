#pragma once
// What the fuzz targets share: every message box is answered with OK at once,
// and the error log goes nowhere; a private folder for the files a target
// writes, in memory where the machine has such a place.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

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

// A new folder of the process's own, `name` in its name, removed when the
// process ends.
inline QString WorkFolder(const char* name) {
  static std::vector<std::unique_ptr<QTemporaryDir>> folders;
  const QString parent = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  folders.push_back(std::make_unique<QTemporaryDir>(parent + QStringLiteral("/%1-fuzz-XXXXXX").arg(QLatin1String(name))));
  if (!folders.back()->isValid()) __builtin_trap();
  return folders.back()->path();
}

// Puts the bytes in the file, in place.
inline void PutFile(const QString& path, const uint8_t* data, size_t size) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
  if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
    __builtin_trap();
}
