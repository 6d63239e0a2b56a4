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
// file beside it, waited for a bounded time), and the file is replaced
// atomically, so several processes and several module copies can share it.
// Lines it does not own (comments, lines it cannot read) are kept as they are.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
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

  // Why module paths from this file must not be trusted: the file or its
  // folder can be changed by another user (judged as ssh judges its files).
  // "" when it is safe or does not exist.
  QString WhyUntrusted() const;
  // Why a module file that a registration names must not be loaded, by the
  // same rule: the file, or the folder it lies in (and, for a link, the file
  // it leads to and that file's folder), can be changed by another user.
  // "" when it is safe or does not exist.
  QString WhyModuleUntrusted(const QString& modulePath) const;

  // Problems with the file that the user should hear of (a lock held too
  // long, a file that is not trusted, a module path that is not absolute).
  // Each distinct text is noted once per process; the reporter, once set,
  // hears every problem noted so far and every later one. Without a
  // reporter (as in the control modules) problems pass silently.
  static void NoteProblem(const QString& text);
  static void SetProblemReporter(std::function<void(const QString&)> reporter);
  static void ForgetProblems();  // for tests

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
