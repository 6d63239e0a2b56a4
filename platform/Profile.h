#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Windows private-profile (INI) files, read and written with their classic
// semantics: sections and keys match case-insensitively, the value is what
// follows the first "=", a missing key gives the default, and a write keeps
// every other line of the file as it was.
class IniFile {
 public:
  explicit IniFile(QString path);

  QString Read(const QString& section, const QString& key, const QString& defaultValue = {}) const;
  bool Write(const QString& section, const QString& key, const QString& value);
  // Removes one key; true when the file was written (or had no such key).
  bool Remove(const QString& section, const QString& key);
  // The keys of a section in file order.
  QStringList Keys(const QString& section) const;
  QString Path() const { return path_; }

 private:
  // None when a regular file at the path cannot be read whole (too large,
  // unreadable): a rewrite would lose its other lines.
  std::optional<QStringList> lines() const;
  bool save(const QStringList& lines) const;
  QString path_;
};

// The stand-ins for WIN.INI and SYSTEM.INI in the configuration folder.
namespace Profile {
QString WinIniPath();
QString SystemIniPath();
QString GetWinIni(const QString& section, const QString& key, const QString& defaultValue = {});
// The same value, read from the file once and again only when the file has
// changed (another file, size, modification or change time): for settings
// read again for every number formatted, such as the decimal symbol. Costs
// one stat() while the file stays as it is.
QString GetWinIniCached(const QString& section, const QString& key, const QString& defaultValue = {});
bool WriteWinIni(const QString& section, const QString& key, const QString& value);
QString GetSystemIni(const QString& section, const QString& key, const QString& defaultValue = {});
bool WriteSystemIni(const QString& section, const QString& key, const QString& value);
}  // namespace Profile
