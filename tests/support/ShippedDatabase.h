#pragma once
// The register database the program ships with, as a test starts it: the
// error log in the test's program folder and the database emptied and read
// afresh from data/database.vdb.
#include <QDir>
#include <QString>

#include "base/Globals.h"
#include "device/CDatabase.h"

// False when the shipped database cannot be read.
inline bool LoadShippedDatabase(const QString& programDir) {
  gErrorLogPath = QDir(programDir).filePath("Varnel_ERROR.LOG");
  gDatabase().Init();
  return gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb");
}
