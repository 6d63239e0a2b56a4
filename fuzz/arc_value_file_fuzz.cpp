// Arbitrary bytes as the register value file of "/ARC": the first byte picks
// the unit type (-1 to 6), the rest is the file. The conversion must never
// read or write outside its buffers, must convert every file that has a first
// line, and its output must be a dump the load's reader finds a raw part in.
#include <stdlib.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/ShippedMap.h"
#include "registertools/DumpFileReader.h"
#include "registertools/RegisterFileConversion.h"

namespace {
// A folder in memory where the machine has one: the conversion writes its
// output beside the input and syncs it.
QString WorkFolder() {
  QByteArray templ = QDir(QStringLiteral("/dev/shm")).exists() ? QByteArray("/dev/shm/arc-fuzz-XXXXXX")
                                                               : QDir::temp().filePath("arc-fuzz-XXXXXX").toLocal8Bit();
  if (!mkdtemp(templ.data())) __builtin_trap();
  return QString::fromLocal8Bit(templ);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = WorkFolder();
  static const QString input = folder + QStringLiteral("/values.txt");
  static const QString output = folder + QStringLiteral("/unit.AUTO_REGDUMP");
  LoadShippedMap();
  if (size < 1) return 0;
  {
    QFile f(input);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
  }
  QFile::remove(output);
  gDeviceIdentified = gLoadInProgress = gDumpInProgress = true;
  SetUnitType(static_cast<int32_t>(data[0] % 8) - 1);

  const ConversionResult result = ConvertRegisterFileToDump(QStringLiteral("unit"), QString(), input);
  const bool readable = size > 1 && size - 1 <= static_cast<size_t>(TextLineFile::kLargestFile);
  const ConversionResult expected = readable ? ConversionResult::Converted : ConversionResult::InputNotOpened;
  if (result != expected) __builtin_trap();
  if (result != ConversionResult::Converted) return 0;
  DumpFileReader reader;
  if (reader.Open(output) != DumpFileReader::OpenResult::Opened) __builtin_trap();
  DumpRegisterLine line;
  while (reader.Next(line)) {
  }
  return 0;
}
