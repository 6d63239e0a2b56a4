#include "platform/com/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileOwnership.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

namespace com {
namespace {

constexpr char kPathVariable[] = "VARNEL_REGISTRY_FILE";

struct Value {
  QString name;  // "" is the default value
  bool isDword = false;
  QString text;
  uint32_t dword = 0;
  int line = -1;  // the file line it was read from; -1 for a new value
};

struct Key {
  QString path;
  std::vector<Value> values;
  int line = -1;  // the line of its "[...]" heading; -1 for a new key
};

using Keys = std::vector<Key>;

// The file as read: its lines, kept as they are, and the keys and values
// found in them. Lines that are neither belong to whoever wrote them and
// are written back unchanged.
struct Document {
  QStringList lines;
  Keys keys;
};

constexpr char kFileHeading[] = "; Registration of the control modules and their per-user data.";
// How long a read or a change waits for another process's lock on the file.
constexpr qint64 kLockWaitMs = 3000;

QString normalise(QString key) {
  key.replace('/', '\\');
  while (key.endsWith('\\')) key.chop(1);
  return key;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isBelow(const QString& path, const QString& key) {
  return path.size() > key.size() && path.at(key.size()) == '\\' && same(path.left(key.size()), key);
}

QString quote(const QString& s) {
  QString out = "\"";
  for (QChar c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// Reads a quoted text starting at `pos` (at the opening quote); moves `pos` past it.
std::optional<QString> unquote(const QString& line, int& pos) {
  if (pos >= line.size() || line.at(pos) != '"') return std::nullopt;
  QString out;
  for (++pos; pos < line.size(); ++pos) {
    QChar c = line.at(pos);
    if (c == '\\' && pos + 1 < line.size()) {
      out += line.at(++pos);
    } else if (c == '"') {
      ++pos;
      return out;
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

QString valueLine(const Value& v) {
  QString out = v.name.isEmpty() ? QString("@") : quote(v.name);
  out += '=';
  out += v.isDword ? QString("dword:%1").arg(v.dword, 8, 16, QChar('0')) : quote(v.text);
  return out;
}

Document parse(const QString& text) {
  Document doc;
  doc.lines = text.split('\n');
  if (!doc.lines.isEmpty() && doc.lines.last().isEmpty()) doc.lines.removeLast();  // after the last line end
  Keys& keys = doc.keys;
  for (int i = 0; i < doc.lines.size(); ++i) {
    QString line = doc.lines.at(i);
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      keys.push_back({normalise(line.mid(1, line.size() - 2)), {}, i});
      continue;
    }
    if (keys.empty()) continue;
    Value v;
    v.line = i;
    int pos = 0;
    if (line.startsWith("@=")) {
      pos = 1;
    } else {
      auto name = unquote(line, pos);
      if (!name) continue;
      v.name = *name;
    }
    if (pos >= line.size() || line.at(pos) != '=') continue;
    ++pos;
    if (line.mid(pos).startsWith("dword:")) {
      bool ok = false;
      v.dword = line.mid(pos + 6).toUInt(&ok, 16);
      if (!ok) continue;
      v.isDword = true;
    } else {
      auto data = unquote(line, pos);
      if (!data) continue;
      v.text = *data;
    }
    keys.back().values.push_back(v);
  }
  return doc;
}

// Writes the keys back into the lines they came from: a changed value
// replaces its own line, a removed one loses it, a new value follows the last
// line of its key, a new key goes to the end. Every other line stays.
QString serialise(const Document& doc, const Keys& keys) {
  std::vector<const Key*> keyAtLine(static_cast<size_t>(doc.lines.size()), nullptr);
  std::vector<const Value*> valueAtLine(static_cast<size_t>(doc.lines.size()), nullptr);
  std::vector<bool> headingLine(static_cast<size_t>(doc.lines.size()), false);
  std::vector<bool> valueLine_(static_cast<size_t>(doc.lines.size()), false);
  std::vector<int> lastLineOfKey(static_cast<size_t>(doc.lines.size()), -1);
  for (const Key& k : doc.keys) {
    headingLine[static_cast<size_t>(k.line)] = true;
    int last = k.line;
    for (const Value& v : k.values) {
      valueLine_[static_cast<size_t>(v.line)] = true;
      last = std::max(last, v.line);
    }
    lastLineOfKey[static_cast<size_t>(k.line)] = last;
  }
  for (const Key& k : keys) {
    if (k.line >= 0) keyAtLine[static_cast<size_t>(k.line)] = &k;
    for (const Value& v : k.values)
      if (v.line >= 0) valueAtLine[static_cast<size_t>(v.line)] = &v;
  }

  QStringList out;
  if (doc.lines.isEmpty()) out << kFileHeading;
  const Key* current = nullptr;
  int currentEnd = -1;
  auto addNewValues = [&out](const Key& k) {
    for (const Value& v : k.values)
      if (v.line < 0) out << valueLine(v);
  };
  for (int i = 0; i < doc.lines.size(); ++i) {
    const auto at = static_cast<size_t>(i);
    const QString& raw = doc.lines.at(i);
    const QString ending = raw.endsWith('\r') ? QString("\r") : QString();
    if (headingLine[at]) {
      current = keyAtLine[at];
      currentEnd = lastLineOfKey[at];
      if (current) out << raw;
    } else if (valueLine_[at]) {
      if (const Value* v = valueAtLine[at]) out << valueLine(*v) + ending;
    } else {
      out << raw;
    }
    if (current && i == currentEnd) addNewValues(*current);
  }
  for (const Key& k : keys) {
    if (k.line >= 0) continue;
    out << QString() << "[" + k.path + "]";
    addNewValues(k);
  }
  return out.join('\n') + '\n';
}

// Holds the lock file's lock for as long as it lives. Another process may
// hold it for a while, never for ever: after kLockWaitMs the holder goes on
// without it (held() is false) and the lock file is reported.
class FileLock {
 public:
  FileLock(const QString& path, bool exclusive) : lockPath_(path + ".lock") {
    fd_ = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    // Once a wait has run out, later accesses only try: a start-up that
    // creates many controls must not wait for each of them.
    const bool waitedInVain = givenUp().contains(lockPath_);
    const qint64 start = Clock::MonotonicMs();
    for (;;) {
      if (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        held_ = true;
        givenUp().remove(lockPath_);
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      if (waitedInVain || Clock::MonotonicMs() - start >= kLockWaitMs) break;
      ::usleep(20000);
    }
    givenUp().insert(lockPath_);
    Registry::NoteProblem(QStringLiteral("The file %1 stays locked by another program; %2 is used as it is and "
                                         "not changed.")
                              .arg(QDir::toNativeSeparators(lockPath_), QDir::toNativeSeparators(path)));
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // True when the lock was taken, or when no lock file could be made at all
  // (a read-only folder: nobody else can be writing there either).
  bool held() const { return held_ || fd_ < 0; }

 private:
  QString lockPath_;
  static QSet<QString>& givenUp() {
    static QSet<QString> paths;  // registry files are used on the GUI thread only
    return paths;
  }
  int fd_ = -1;
  bool held_ = false;
};

// None when a regular file at the path cannot be read whole (too large,
// unreadable): a rewrite would lose its other keys.
std::optional<Document> readDocument(const QString& path) {
  // Only a regular file is read: a rewrite must never copy a link's target.
  constexpr qint64 kLargestRegistryFile = 1024 * 1024;
  const std::optional<QByteArray> bytes = ReadRegularFile(path, kLargestRegistryFile);
  if (!bytes) {
    if (IsRegularFileAt(path)) return std::nullopt;
    return Document{};
  }
  return parse(QString::fromUtf8(*bytes));
}

Keys load(const QString& path) {
  // The file is only ever replaced whole, so reading it without the lock is safe.
  FileLock lock(path, false);
  return readDocument(path).value_or(Document{}).keys;
}

// Applies `change` to the stored keys and writes them back when it reports a change.
bool modify(const QString& path, const std::function<bool(Keys&)>& change) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  FileLock lock(path, true);
  if (!lock.held()) return false;
  const std::optional<Document> read = readDocument(path);
  if (!read) return false;
  const Document& doc = *read;
  Keys keys = doc.keys;
  if (!change(keys)) return true;
  WholeFile f(path);
  return f.Open() && f.Write(serialise(doc, keys).toUtf8()) && f.Commit();
}

Key* findKey(Keys& keys, const QString& path) {
  for (Key& k : keys)
    if (same(k.path, path)) return &k;
  return nullptr;
}

const Key* findKey(const Keys& keys, const QString& path) { return findKey(const_cast<Keys&>(keys), path); }

Key& ensureKey(Keys& keys, const QString& path) {
  if (Key* k = findKey(keys, path)) return *k;
  keys.push_back({path, {}, -1});
  return keys.back();
}

bool setValue(const QString& file, const QString& key, Value v) {
  const QString path = normalise(key);
  return modify(file, [&](Keys& keys) {
    Key& k = ensureKey(keys, path);
    for (Value& old : k.values) {
      if (same(old.name, v.name)) {
        if (old.isDword == v.isDword && old.text == v.text && old.dword == v.dword) return false;
        v.line = old.line;
        old = v;
        return true;
      }
    }
    k.values.push_back(v);
    return true;
  });
}

const Value* findValue(const Keys& keys, const QString& key, const QString& name) {
  const Key* k = findKey(keys, normalise(key));
  if (!k) return nullptr;
  for (const Value& v : k->values)
    if (same(v.name, name)) return &v;
  return nullptr;
}

}  // namespace

QString Registry::DefaultFilePath() {
  const QString chosen = qEnvironmentVariable(kPathVariable);
  if (!chosen.isEmpty()) return chosen;
  return QDir(Paths::ConfigFolder()).filePath("registry.ini");
}

namespace {
struct Problems {
  std::mutex lock;
  QStringList noted;
  std::function<void(const QString&)> reporter;
};
Problems& problems() {
  static Problems p;
  return p;
}
}  // namespace

void Registry::NoteProblem(const QString& text) {
  std::function<void(const QString&)> reporter;
  {
    std::lock_guard hold(problems().lock);
    if (problems().noted.contains(text)) return;
    problems().noted << text;
    reporter = problems().reporter;
  }
  if (reporter) reporter(text);
}

void Registry::SetProblemReporter(std::function<void(const QString&)> reporter) {
  QStringList earlier;
  {
    std::lock_guard hold(problems().lock);
    problems().reporter = reporter;
    earlier = problems().noted;
  }
  if (reporter)
    for (const QString& text : earlier) reporter(text);
}

void Registry::ForgetProblems() {
  std::lock_guard hold(problems().lock);
  problems().noted.clear();
}

QString Registry::WhyUntrusted() const {
  const QString folder = QFileInfo(path_).absolutePath();
  QString reason = FileOwnership::OthersMayWrite(path_);
  if (reason.isEmpty()) {
    reason = FileOwnership::OthersMayWrite(folder);
    if (!reason.isEmpty()) reason = QStringLiteral("its folder %1: %2").arg(QDir::toNativeSeparators(folder), reason);
  }
  if (reason.isEmpty()) return QString();
  return QStringLiteral("The registration file %1 is not used because another user could change it (%2). The "
                        "controls are loaded from the program's folder.")
      .arg(QDir::toNativeSeparators(path_), reason);
}

QString Registry::WhyModuleUntrusted(const QString& modulePath) const {
  QStringList judged{modulePath, QFileInfo(modulePath).absolutePath()};
  if (const QString target = QFileInfo(modulePath).canonicalFilePath(); !target.isEmpty() && target != modulePath)
    judged << target << QFileInfo(target).absolutePath();
  for (qsizetype i = 0; i < judged.size(); ++i) {
    QString reason = FileOwnership::OthersMayWrite(judged[i]);
    if (reason.isEmpty()) continue;
    if (i % 2 == 1) reason = QStringLiteral("its folder %1: %2").arg(QDir::toNativeSeparators(judged[i]), reason);
    else if (i > 0) reason = QStringLiteral("the file %1 it leads to: %2").arg(QDir::toNativeSeparators(judged[i]), reason);
    return QStringLiteral("The module %1 named in %2 is not loaded because another user could change it (%3). The "
                          "control is loaded from the program's folder.")
        .arg(QDir::toNativeSeparators(modulePath), QDir::toNativeSeparators(path_), reason);
  }
  return QString();
}

void Registry::SetFilePath(const QString& path) {
  if (path.isEmpty())
    qunsetenv(kPathVariable);
  else
    qputenv(kPathVariable, QFile::encodeName(path));
}

bool Registry::SetString(const QString& key, const QString& name, const QString& value) {
  Value v;
  v.name = name;
  v.text = value;
  return setValue(path_, key, v);
}

bool Registry::SetDword(const QString& key, const QString& name, uint32_t value) {
  Value v;
  v.name = name;
  v.isDword = true;
  v.dword = value;
  return setValue(path_, key, v);
}

bool Registry::CreateKey(const QString& key) {
  const QString path = normalise(key);
  return modify(path_, [&](Keys& keys) {
    if (findKey(keys, path)) return false;
    keys.push_back({path, {}, -1});
    return true;
  });
}

bool Registry::DeleteValue(const QString& key, const QString& name) {
  const QString path = normalise(key);
  return modify(path_, [&](Keys& keys) {
    Key* k = findKey(keys, path);
    if (!k) return false;
    auto before = k->values.size();
    std::erase_if(k->values, [&](const Value& v) { return same(v.name, name); });
    return k->values.size() != before;
  });
}

bool Registry::DeleteTree(const QString& key) {
  const QString path = normalise(key);
  return modify(path_, [&](Keys& keys) {
    auto before = keys.size();
    std::erase_if(keys, [&](const Key& k) { return same(k.path, path) || isBelow(k.path, path); });
    return keys.size() != before;
  });
}

std::optional<QString> Registry::GetString(const QString& key, const QString& name) const {
  const Keys keys = load(path_);
  const Value* v = findValue(keys, key, name);
  if (!v || v->isDword) return std::nullopt;
  return v->text;
}

std::optional<uint32_t> Registry::GetDword(const QString& key, const QString& name) const {
  const Keys keys = load(path_);
  const Value* v = findValue(keys, key, name);
  if (!v || !v->isDword) return std::nullopt;
  return v->dword;
}

bool Registry::KeyExists(const QString& key) const {
  const QString path = normalise(key);
  for (const Key& k : load(path_))
    if (same(k.path, path) || isBelow(k.path, path)) return true;
  return false;
}

QStringList Registry::SubKeys(const QString& key) const {
  const QString path = normalise(key);
  QStringList names;
  for (const Key& k : load(path_)) {
    if (!isBelow(k.path, path)) continue;
    const QString child = k.path.mid(path.size() + 1).section('\\', 0, 0);
    if (!names.contains(child, Qt::CaseInsensitive)) names << child;
  }
  return names;
}

QStringList Registry::ValueNames(const QString& key) const {
  QStringList names;
  const Keys keys = load(path_);
  if (const Key* k = findKey(keys, normalise(key)))
    for (const Value& v : k->values) names << v.name;
  return names;
}

}  // namespace com
