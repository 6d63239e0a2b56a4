// Arbitrary bytes as registry.ini: reading must never read or write outside
// its buffers; every value name a key lists reads as exactly one of a text
// or a number; a value set is read back, leaves the key's other values as
// they were, and is gone again once deleted.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "platform/com/Registry.h"

namespace {
constexpr int kMostKeys = 3;
constexpr int kMostValues = 8;
const QString kName = QStringLiteral("FuzzName");
const QString kText = QStringLiteral("a \"quoted\" \\ text");

struct Read {
  std::optional<QString> text;
  std::optional<uint32_t> number;
  bool operator==(const Read&) const = default;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString path = WorkFolder("registry") + QStringLiteral("/registry.ini");
  PutFile(path, data, size);
  const com::Registry reg(path);
  (void)reg.WhyUntrusted();

  QStringList keys;
  for (const QString& hive : {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER")}) {
    if (!reg.SubKeys(hive).isEmpty() && !reg.KeyExists(hive)) __builtin_trap();
    for (const QString& sub : reg.SubKeys(hive)) keys << hive + u'\\' + sub;
  }
  for (qsizetype k = 0; k < keys.size() && k < kMostKeys; ++k) {
    const QString& key = keys[k];
    if (!reg.KeyExists(key)) __builtin_trap();
    const QStringList names = reg.ValueNames(key);
    if (names.size() > kMostValues) continue;
    std::vector<Read> before;
    for (const QString& name : names) {
      const Read r{reg.GetString(key, name), reg.GetDword(key, name)};
      if (r.text.has_value() == r.number.has_value()) __builtin_trap();
      before.push_back(r);
    }
    const bool had = names.contains(kName, Qt::CaseInsensitive);
    com::Registry writer(path);
    if (!writer.SetString(key, kName, kText) || reg.GetString(key, kName) != kText) __builtin_trap();
    for (qsizetype i = 0; i < names.size(); ++i)
      if (names[i].compare(kName, Qt::CaseInsensitive) != 0 &&
          !(Read{reg.GetString(key, names[i]), reg.GetDword(key, names[i])} == before[static_cast<size_t>(i)]))
        __builtin_trap();
    if (had) continue;
    if (!writer.DeleteValue(key, kName) || reg.GetString(key, kName).has_value() || reg.ValueNames(key) != names)
      __builtin_trap();
  }
  return 0;
}
