#include "platform/com/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <functional>
#include <vector>

#include "platform/Paths.h"

namespace com {
namespace {

constexpr char kPathVariable[] = "VARNEL_REGISTRY_FILE";

struct Value {
  QString name;  // "" is the default value
  bool isDword = false;
  QString text;
  uint32_t dword = 0;
};

struct Key {
  QString path;
  std::vector<Value> values;
};

using Keys = std::vector<Key>;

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

Keys parse(const QString& text) {
  Keys keys;
  for (const QString& raw : text.split('\n')) {
    QString line = raw;
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      keys.push_back({normalise(line.mid(1, line.size() - 2)), {}});
      continue;
    }
    if (keys.empty()) continue;
    Value v;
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
  return keys;
}

QString serialise(const Keys& keys) {
  QString out = "; Registration of the control modules and their per-user data.\n";
  for (const Key& k : keys) {
    out += "\n[" + k.path + "]\n";
    for (const Value& v : k.values) {
      out += v.name.isEmpty() ? QString("@") : quote(v.name);
      out += '=';
      out += v.isDword ? QString("dword:%1").arg(v.dword, 8, 16, QChar('0')) : quote(v.text);
      out += '\n';
    }
  }
  return out;
}

// Holds the lock file's lock for as long as it lives.
class FileLock {
 public:
  FileLock(const QString& path, bool exclusive) {
    fd_ = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

Keys readKeys(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return parse(QString::fromUtf8(f.readAll()));
}

Keys load(const QString& path) {
  FileLock lock(path, false);
  return readKeys(path);
}

// Applies `change` to the stored keys and writes them back when it reports a change.
bool modify(const QString& path, const std::function<bool(Keys&)>& change) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  FileLock lock(path, true);
  Keys keys = readKeys(path);
  if (!change(keys)) return true;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(serialise(keys).toUtf8());
  return f.commit();
}

Key* findKey(Keys& keys, const QString& path) {
  for (Key& k : keys)
    if (same(k.path, path)) return &k;
  return nullptr;
}

const Key* findKey(const Keys& keys, const QString& path) { return findKey(const_cast<Keys&>(keys), path); }

Key& ensureKey(Keys& keys, const QString& path) {
  if (Key* k = findKey(keys, path)) return *k;
  keys.push_back({path, {}});
  return keys.back();
}

bool setValue(const QString& file, const QString& key, Value v) {
  const QString path = normalise(key);
  return modify(file, [&](Keys& keys) {
    Key& k = ensureKey(keys, path);
    for (Value& old : k.values) {
      if (same(old.name, v.name)) {
        if (old.isDword == v.isDword && old.text == v.text && old.dword == v.dword) return false;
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
    keys.push_back({path, {}});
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
