#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

#include "platform/Clock.h"

extern char** environ;

namespace {

// How long the desktop's opener may take to say whether a program took a
// file; one still running then has started the program itself.
constexpr qint64 kOpenerAnswerMs = 5000;
constexpr qint64 kOpenerPollMs = 20;

// Runs the desktop's file opener on the file and reads its exit status: a
// program took the file only when the opener says so (status 0). Qt's own
// call reports only that the opener was started.
std::optional<bool> OpenFileByOpener(const QString& path) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return std::nullopt;
  const QByteArray program = QFile::encodeName(opener);
  const QByteArray file = QFile::encodeName(path);
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return false;
  const qint64 start = Clock::MonotonicMs();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (Clock::MonotonicMs() - start >= kOpenerAnswerMs) return true;  // it runs the program itself
    Clock::Sleep(kOpenerPollMs);
  }
}

class DesktopOpener : public ShellOpener {
 public:
  bool Open(const QString& target) override {
    // A bare "www." address becomes a web address, as the desktop shell reads it.
    const QUrl url = QUrl::fromUserInput(target);
    if (url.isLocalFile())
      if (const std::optional<bool> opened = OpenFileByOpener(url.toLocalFile())) return *opened;
    return QDesktopServices::openUrl(url);
  }
};

DesktopOpener gDesktop;
ShellOpener* gOpener = &gDesktop;

}  // namespace

bool Shell::Open(const QString& target) { return gOpener->Open(target); }

void Shell::SetOpener(ShellOpener* opener) { gOpener = opener ? opener : &gDesktop; }
