#pragma once
// A file written whole or not at all: the new content goes to a file of its
// own beside the target and is renamed over the target only when every byte
// is on disk. A failure on the way (a full disk, a removed folder) leaves the
// target as it was. The rename replaces whatever stands under the target's
// name, a symbolic link included, so a link planted there is never followed
// (QSaveFile would write through it to the file it names).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

class WholeFile {
 public:
  explicit WholeFile(QString target);
  // Without Commit the new content is thrown away and the target stays.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the new content's file in the target's folder. An existing
  // regular file's permissions are kept; a new file gets the usual ones.
  bool Open();
  bool IsOpen() const { return file_.isOpen(); }
  // False once any write has failed; later writes are not attempted.
  bool Write(const QByteArray& bytes);
  // Every byte written and synced, then renamed over the target. False, with
  // the target unchanged, when any part failed.
  bool Commit();
  // The system's reason for the first failure, "" when none.
  QString ErrorString() const { return error_; }

 private:
  void Fail(const QString& reason);
  void Discard();

  QString target_;
  QString temp_;
  QFile file_;
  QString error_;
};

// The content of a settings or data file that is a regular file of at most
// `maxBytes`, opened without following a symbolic link at its name (a link
// planted there is not a file of the user's: its target is never copied into
// a file the program writes); nullopt for anything else, or when it cannot
// be read.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

// Whether the name itself is a regular file (a link at it is not followed):
// a file that ReadRegularFile refused although it is one is the user's own,
// and a rewrite of it from nothing would lose it.
bool IsRegularFileAt(const QString& path);
