// Arbitrary bytes as "database.vdb": the reader must never abort, read or
// write outside its tables, or leave a list whose count exceeds its storage.
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <cstddef>
#include <cstdint>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file lives in memory; the reader opens it by path like any other.
  static const int fd = memfd_create("database.vdb", 0);
  static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
  QuietDialogs();
  gErrorLogPath.clear();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

  CDatabase db;
  db.Init();
  db.ImportDatabase(path);

  if (db.DefinitionCount() < 0 || db.DefinitionCount() > db.DefinitionCapacity()) __builtin_trap();
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
    const RegisterOptionList* list = db.OptionList(r);
    if (list->Count < 0 || list->Count > list->Capacity ||
        static_cast<size_t>(list->Capacity) != list->Options.size())
      __builtin_trap();
    const auto reg = static_cast<int16_t>(r);
    db.ListApplicableOptionIndexes(reg);
    db.OptionStringFromIndex(reg, static_cast<int16_t>(list->Count - 1));
    db.GetRegisterDescription(reg);
  }
  return 0;
}
