#pragma once
// The registry stand-in: a file-backed key store written like a .reg file.
//
//   [HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32]
//   @="/path/to/libKSSideBar.so"
//   "ThreadingModel"="Apartment"
//   "Size"=dword:00000010
//
// Keys are Windows paths beginning with the hive name; key paths and value
// names match case-insensitively; "" names a key's default value. Each change
// reads, edits and rewrites the whole file under an exclusive lock (a lock
// file beside it), and the file is replaced atomically, so several processes
// and several module copies can share it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace com {

class Registry {
 public:
  // registry.ini in the configuration folder, or the file SetFilePath chose.
  static QString DefaultFilePath();
  // Points every Registry made with the default path, in this process and in
  // every module it loads, at `path` (kept in the environment as
  // VARNEL_REGISTRY_FILE); empty restores registry.ini in the configuration folder.
  static void SetFilePath(const QString& path);

  Registry() : Registry(DefaultFilePath()) {}
  explicit Registry(QString path) : path_(std::move(path)) {}

  QString FilePath() const { return path_; }

  // Writes create the key and its parents' entries as needed; false when the
  // file cannot be written.
  bool SetString(const QString& key, const QString& name, const QString& value);
  bool SetDword(const QString& key, const QString& name, uint32_t value);
  bool CreateKey(const QString& key);
  bool DeleteValue(const QString& key, const QString& name);
  // Removes the key with every subkey; true also when it did not exist.
  bool DeleteTree(const QString& key);

  std::optional<QString> GetString(const QString& key, const QString& name) const;
  std::optional<uint32_t> GetDword(const QString& key, const QString& name) const;
  bool KeyExists(const QString& key) const;
  QStringList SubKeys(const QString& key) const;  // names of the direct subkeys
  QStringList ValueNames(const QString& key) const;

 private:
  QString path_;
};

}  // namespace com
