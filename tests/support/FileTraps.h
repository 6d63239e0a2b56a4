#pragma once
// What a writer meets on a bad day: a disk that fills up after a few bytes,
// and a symbolic link that someone else put where the file will go.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Files of this process cannot grow past `bytes` while it lives (SIGXFSZ is
// ignored, so a write past the limit fails with EFBIG as on a full disk);
// the limit and the signal are restored afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &savedAction_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &savedAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
};

// A file of the user's own (`victim`, with known content) and a symbolic link
// to it planted under the name a writer is about to use.
struct PlantedLink {
  PlantedLink(const QString& linkPath, const QString& victimPath) : link(linkPath), victim(victimPath) {
    QFile f(victim);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(kVictimContent);
    f.close();
    QFile::remove(link);
    QFile::link(victim, link);
  }
  static QByteArray Content(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // The user's file is as it was.
  bool VictimUntouched() const { return Content(victim) == kVictimContent; }
  // The name is no longer a link (the writer replaced it), or still the link
  // (the writer refused it); never written through.
  bool LinkReplaced() const { return !QFileInfo(link).isSymLink(); }

  static constexpr char kVictimContent[] = "the user's own file\n";
  QString link;
  QString victim;
};
