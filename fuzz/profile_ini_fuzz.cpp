// Arbitrary bytes as win.ini or system.ini: the first line names a section
// and a key (split by a TAB), the rest is the file. Reading must never read or
// write outside its buffers and must agree with the key list; a write must
// be read back and leave every other key of the section as it was; win.ini's
// cached reads must agree with fresh ones.
#include <stdlib.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/Profile.h"

namespace {
constexpr int kMostKeys = 16;
const QString kAbsent = QStringLiteral("\x01 absent");
const QString kKey = QStringLiteral("FuzzKey");
const QString kValue = QStringLiteral("Fuzz value");

// A section name that reads back as itself from its own "[...]" line.
bool Writable(const QString& section) {
  return section == section.trimmed() && !section.contains(u']') && !section.contains(u'\n') &&
         !section.contains(u'\r');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = [] {
    const QString f = WorkFolder("profile");
    setenv("VARNEL_WINDIR", QFile::encodeName(f).constData(), 1);
    return f;
  }();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype eol = bytes.indexOf('\n');
  const QString query = QString::fromLatin1(eol < 0 ? bytes : bytes.left(eol));
  const QByteArray file = eol < 0 ? QByteArray() : bytes.mid(eol + 1);
  const QString section = query.section(u'\t', 0, 0);
  const QString key = query.section(u'\t', 1);

  // win.ini put in place whole, as an editor saves it, and read both ways.
  const QString staged = folder + QStringLiteral("/staged.ini");
  PutFile(staged, reinterpret_cast<const uint8_t*>(file.constData()), static_cast<size_t>(file.size()));
  if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(Profile::WinIniPath()).constData()) != 0)
    __builtin_trap();
  for (const QString& s : {QStringLiteral("intl"), section})
    if (Profile::GetWinIniCached(s, QStringLiteral("sDecimal"), QStringLiteral(".")) !=
        Profile::GetWinIni(s, QStringLiteral("sDecimal"), QStringLiteral(".")))
      __builtin_trap();

  IniFile ini(Profile::SystemIniPath());
  PutFile(ini.Path(), reinterpret_cast<const uint8_t*>(file.constData()), static_cast<size_t>(file.size()));
  const QStringList keys = ini.Keys(section);
  if (!key.isEmpty() && (ini.Read(section, key, kAbsent) != kAbsent) != keys.contains(key, Qt::CaseInsensitive))
    __builtin_trap();
  for (const QString& k : keys)
    if (k.isEmpty() || k != k.trimmed() || k.contains(u'=')) __builtin_trap();
  if (!Writable(section) || keys.size() > kMostKeys) return 0;

  QStringList before;
  for (const QString& k : keys) before << ini.Read(section, k, kAbsent);
  const bool had = keys.contains(kKey, Qt::CaseInsensitive);
  if (!ini.Write(section, kKey, kValue)) __builtin_trap();
  if (ini.Read(section, kKey) != kValue) __builtin_trap();
  for (qsizetype i = 0; i < keys.size(); ++i)
    if (keys[i].compare(kKey, Qt::CaseInsensitive) != 0 && ini.Read(section, keys[i], kAbsent) != before[i])
      __builtin_trap();
  if (had) return 0;
  const QStringList after = ini.Keys(section);
  if (after.size() != keys.size() + 1 || !after.contains(kKey)) __builtin_trap();
  if (!ini.Remove(section, kKey) || ini.Keys(section) != keys) __builtin_trap();
  return 0;
}
