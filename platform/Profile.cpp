/*
 * Reads and rewrites INI files line by line. Each call loads the whole file through
 * ReadRegularFile and finds a section's lines by case-insensitive name. Each change rewrites the
 * full list through WholeFile, so a failed save leaves the old file in place. Read, Keys, Write
 * and Remove share the helpers sectionLines and keyOf. lines() returns none only when a regular
 * file exists but cannot be read, and Write and Remove then refuse rather than replace it. The
 * Profile functions bind all this to win.ini and system.ini in the configuration folder, and
 * GetWinIniCached keeps values under a mutex until stat() shows the file changed.
 */
#include "platform/Profile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <map>
#include <mutex>

#include "platform/Paths.h"
#include "platform/WholeFile.h"

namespace {
// Far more than a settings file of the program ever holds.
constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// A trimmed line is a header when it starts with '[' and has a ']' anywhere; any text after the
// ']' is ignored.
bool isSection(const QString& trimmed) { return trimmed.startsWith('[') && trimmed.contains(']'); }

QString sectionName(const QString& trimmed) {
  // Text between the '[' and the first ']', trimmed: "[ Ports ] x" gives "Ports"; isSection has
  // already ensured the ']' exists.
  return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
}

// Key of a "key=value" line, or a null string for other lines.
QString keyOf(const QString& line) {
  // An '=' at the very start gives an empty key, which Keys skips just as it skips lines without
  // '='.
  const qsizetype eq = line.indexOf('=');
  if (eq < 0) return {};
  return line.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The indexes of the lines inside every section of that name, in file order.
QList<qsizetype> sectionLines(const QStringList& all, const QString& section) {
  // Each header of a matching name opens the section again, so a section split into two blocks
  // yields both blocks' lines; lines before the first header belong to no section.
  QList<qsizetype> indexes;
  bool inSection = false;
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QString t = all[i].trimmed();
    if (isSection(t))
      inSection = same(sectionName(t), section);
    else if (inSection)
      indexes << i;
  }
  return indexes;
}
}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

// ReadRegularFile refuses links, non-regular files, files over the limit and read errors. Of
// these, only a regular file at the name gives none; a missing file, a link or a device reads as
// an empty file, which a later write replaces.
std::optional<QStringList> IniFile::lines() const {
  // Only a regular file is read: a rewrite must never copy a link's target.
  const std::optional<QByteArray> bytes = ReadRegularFile(path_, kLargestSettingsFile);
  if (!bytes) {
    if (IsRegularFileAt(path_)) return std::nullopt;
    return QStringList();
  }
  // Each byte becomes one Latin-1 character and save maps it back with toLatin1, so bytes of any
  // encoding survive a rewrite unchanged.
  QString text = QString::fromLatin1(*bytes);
  // CRLF and LF both end a line; a lone CR stays part of its line.
  text.replace("\r\n", "\n");
  QStringList result = text.split('\n');
  // Without this, "a=1\r\n" would split into "a=1" and "", and each rewrite would add another
  // empty line.
  if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
  return result;
}

bool IniFile::save(const QStringList& lines) const {
  // The folder must exist before WholeFile makes its temporary file beside the target; if it
  // cannot be made, Open fails.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  WholeFile f(path_);
  if (!f.Open()) return false;
  QByteArray text;
  for (const QString& line : lines) text += line.toLatin1() + "\r\n";
  return f.Write(text) && f.Commit();
}

// An unreadable file reads as empty, so the default comes back. The first matching key in file
// order wins, and the value is all text after the first '=', trimmed: " Key = a=b " gives "a=b".
QString IniFile::Read(const QString& section, const QString& key, const QString& defaultValue) const {
  const QStringList all = lines().value_or(QStringList());
  for (const qsizetype i : sectionLines(all, section))
    if (same(keyOf(all[i]), key)) return all[i].mid(all[i].indexOf('=') + 1).trimmed();
  return defaultValue;
}

// Keys keep their spelling and order, and a key repeated in the file is listed each time.
QStringList IniFile::Keys(const QString& section) const {
  const QStringList all = lines().value_or(QStringList());
  QStringList keys;
  for (const qsizetype i : sectionLines(all, section))
    if (const QString k = keyOf(all[i]); !k.isEmpty()) keys << k;
  return keys;
}

// Refuses when the file exists but cannot be read whole, since saving without its lines would
// erase them.
bool IniFile::Write(const QString& section, const QString& key, const QString& value) {
  const std::optional<QStringList> read = lines();
  if (!read) return false;
  QStringList all = *read;
  const QString entry = key + "=" + value;
  // sectionStart marks the section's first header; lastInSection follows its last non-blank line,
  // so a new entry goes before the blank lines that separate it from the next section.
  int sectionStart = -1;
  int lastInSection = -1;
  for (int i = 0; i < all.size(); ++i) {
    const QString t = all[i].trimmed();
    if (isSection(t)) {
      // Scanning stops at the header after the first block, so a new entry always goes into the
      // first block of the section.
      if (sectionStart >= 0) break;
      if (same(sectionName(t), section)) sectionStart = lastInSection = i;
      continue;
    }
    if (sectionStart < 0) continue;
    // The whole line is replaced, so the old spacing and key spelling become key=value as given.
    if (same(keyOf(all[i]), key)) {
      all[i] = entry;
      return save(all);
    }
    if (!t.isEmpty()) lastInSection = i;
  }
  // A missing section is appended at the end, after one empty line unless the file is empty or
  // already ends in a blank line.
  if (sectionStart < 0) {
    if (!all.isEmpty() && !all.last().trimmed().isEmpty()) all << QString();
    all << "[" + section + "]" << entry;
  } else {
    // With [x] at 0, a=1 at 1, a blank line at 2 and [y] at 3, lastInSection is 1, so b=2 goes in
    // at 2, before the blank.
    all.insert(lastInSection + 1, entry);
  }
  return save(all);
}

// Only the first matching entry is removed; a duplicate further on stays. With no match the file
// is left untouched and the call succeeds.
bool IniFile::Remove(const QString& section, const QString& key) {
  const std::optional<QStringList> read = lines();
  if (!read) return false;
  QStringList all = *read;
  for (const qsizetype i : sectionLines(all, section))
    if (same(keyOf(all[i]), key)) {
      all.removeAt(i);
      return save(all);
    }
  return true;
}

namespace {
// What stat() says of a file, enough to tell that it changed: a file put in
// its place is another inode, an edit in place moves the modification and
// change times (or at least the size, within one tick of the file system's clock).
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  // A path that stat() cannot reach gives exists false and all fields zero, so two missing files
  // compare equal and a file that appears compares different.
  static FileIdentity Of(const QString& path) {
    struct stat st {};
    FileIdentity id;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
  }
  // Every field must match, nanoseconds included; any difference counts as a change.
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

// One instance is shared by every call to GetWinIniCached; the mutex guards all three fields.
struct WinIniCache {
  std::mutex lock;
  QString path;
  FileIdentity identity;
  std::map<QString, QString> values;  // by "section\nkey\ndefault", sections and keys in lower case
};
}  // namespace

namespace Profile {
QString WinIniPath() { return QDir(Paths::ConfigFolder()).filePath("win.ini"); }
QString SystemIniPath() { return QDir(Paths::ConfigFolder()).filePath("system.ini"); }

QString GetWinIni(const QString& section, const QString& key, const QString& defaultValue) {
  return IniFile(WinIniPath()).Read(section, key, defaultValue);
}
QString GetWinIniCached(const QString& section, const QString& key, const QString& defaultValue) {
  static WinIniCache cache;
  // ConfigFolderName is used so that a cached read neither checks nor creates the folder.
  const QString path = QDir(Paths::ConfigFolderName()).filePath(QStringLiteral("win.ini"));
  const FileIdentity now = FileIdentity::Of(path);
  // The default is part of the key because a missing entry caches the default asked for: the same
  // key asked with two defaults gets two entries. Section and key are lowered because matching
  // ignores case.
  const QString name = section.toLower() + u'\n' + key.toLower() + u'\n' + defaultValue;
  std::lock_guard hold(cache.lock);
  // A different path or any change to the file's identity drops every cached value.
  if (path != cache.path || !(now == cache.identity)) {
    cache.path = path;
    cache.identity = now;
    cache.values.clear();
  }
  const auto known = cache.values.find(name);
  if (known != cache.values.end()) return known->second;
  // A missing file gives the default without any attempt to open it.
  const QString value = now.exists ? IniFile(path).Read(section, key, defaultValue) : defaultValue;
  cache.values.emplace(name, value);
  return value;
}
bool WriteWinIni(const QString& section, const QString& key, const QString& value) {
  return IniFile(WinIniPath()).Write(section, key, value);
}
QString GetSystemIni(const QString& section, const QString& key, const QString& defaultValue) {
  return IniFile(SystemIniPath()).Read(section, key, defaultValue);
}
bool WriteSystemIni(const QString& section, const QString& key, const QString& value) {
  return IniFile(SystemIniPath()).Write(section, key, value);
}
}  // namespace Profile
