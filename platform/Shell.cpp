#include "platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Clock.h"

extern char** environ;

namespace {

// How long the desktop's opener may take to say whether a program took a
// file; one still running then has started the program itself.
constexpr qint64 kOpenerAnswerMs = 5000;
// The windows paint between slices of that wait (the user's input waits for
// its end), and a slice looks at the opener every few real milliseconds.
constexpr qint64 kOpenerSliceMs = 100;
constexpr long kOpenerLookNs = 2'000'000;

// Openers that were still running when their answer was no longer awaited:
// reaped by a later call once they end, so none is left a zombie for long.
std::vector<pid_t>& runningOpeners() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapEndedOpeners() {
  std::erase_if(runningOpeners(), [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

enum class Opener { Running, Ended, Lost };

// Looks at the opener for at most `realMs` of real time, as the Clock's wait
// for something outside the program gives it; its exit status in `status`.
Opener awaitOpener(pid_t pid, qint64 realMs, int& status) {
  QElapsedTimer real;
  real.start();
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return Opener::Ended;
    if (done < 0) return Opener::Lost;
    const qint64 left = realMs - real.elapsed();
    if (left <= 0) return Opener::Running;
    const timespec look{0, std::min<long>(kOpenerLookNs, static_cast<long>(left) * 1'000'000)};
    ::nanosleep(&look, nullptr);
  }
}

// Runs the desktop's file opener on the file and reads its exit status: a
// program took the file only when the opener says so (status 0). Qt's own
// call reports only that the opener was started.
std::optional<bool> OpenFileByOpener(const QString& path) {
  reapEndedOpeners();
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return std::nullopt;
  const QByteArray program = QFile::encodeName(opener);
  const QByteArray file = QFile::encodeName(path);
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return false;
  const qint64 start = Clock::MonotonicMs();
  for (qint64 waited = 0; waited < kOpenerAnswerMs; waited = Clock::MonotonicMs() - start) {
    int status = 0;
    Opener state = Opener::Running;
    Clock::Wait(std::min(kOpenerSliceMs, kOpenerAnswerMs - waited),
                [&](qint64 realMs) { state = awaitOpener(pid, realMs, status); });
    if (state == Opener::Ended) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (state == Opener::Lost) return false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  runningOpeners().push_back(pid);
  return true;  // it runs the program itself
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
