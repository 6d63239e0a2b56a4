// Arbitrary bytes as the register value file of "/ARC": the first byte picks
// the unit type (-1 to 6), the rest is the file. The conversion must never
// read or write outside its buffers, must convert every file that has a first
// line, and its output must be a dump the load's reader finds a raw part in.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "base/ScopeGuards.h"
#include "device/ConnectedUnit.h"
#include "fuzz/ShippedMap.h"
#include "registertools/DumpFileReader.h"
#include "registertools/RegisterFileConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString folder = WorkFolder("arc");
  static const QString input = folder + QStringLiteral("/values.txt");
  static const QString output = folder + QStringLiteral("/unit.AUTO_REGDUMP");
  LoadShippedMap();
  if (size < 1) return 0;
  PutFile(input, data + 1, size - 1);
  QFile::remove(output);
  // As the command line's conversion has them.
  const FlagGuard loading(gLoadInProgress);
  const FlagGuard dumping(gDumpInProgress);
  gConnectedUnit().SetUnitType(static_cast<int32_t>(data[0] % 8) - 1);
  gConnectedUnit().Identify();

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
