// Arbitrary bytes as the register dump file of "Load from file": the reader
// must never read outside the text, must refuse a file past its bound, and
// must classify every line it hands on by the grammar, with a register in the
// map wherever it names one. (What the load then makes of a value text is
// the typed_value target's.)
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstddef>
#include <cstdint>

#include "device/CDatabase.h"
#include "registertools/DumpFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file lives in memory; the reader opens it by path like any other.
  static const int fd = memfd_create("dump.txt", 0);
  static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

  DumpFileReader reader;
  const DumpFileReader::OpenResult opened = reader.Open(path);
  if (size > static_cast<size_t>(TextLineFile::kLargestFile)) {
    if (opened != DumpFileReader::OpenResult::Refused) __builtin_trap();
    return 0;
  }
  if (opened == DumpFileReader::OpenResult::CannotOpen || opened == DumpFileReader::OpenResult::Refused)
    __builtin_trap();

  using Status = DumpRegisterLine::Status;
  DumpRegisterLine line;
  int lastLine = 0;
  while (reader.Next(line)) {
    if (line.lineNumber <= lastLine || line.text.isEmpty() || line.text.startsWith(u'!')) __builtin_trap();
    if (line.text.startsWith(u' ') || line.text.endsWith(u' ')) __builtin_trap();
    lastLine = line.lineNumber;
    const bool named = line.status == Status::Value || line.status == Status::ReadException ||
                       line.status == Status::NoEquals;
    if (named != (line.reg >= 0 && line.reg < CDatabase::kRegisterCount)) __builtin_trap();
    if (!named && line.reg != -1) __builtin_trap();
    if (line.status == Status::Value &&
        (line.valueText.contains(u'(') || line.valueText.startsWith(u' ') || line.valueText.endsWith(u' ')))
      __builtin_trap();
  }
  return 0;
}
