#pragma once
// The register database the program ships with, as a test starts it: the
// error log in the test's program folder and the database emptied and read
// afresh from data/database.vdb.
#include <QDir>
#include <QFile>
#include <QString>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/StartupTables.h"

// False when the shipped database cannot be read.
inline bool LoadShippedDatabase(const QString& programDir) {
  gErrorLogPath = QDir(programDir).filePath("Varnel_ERROR.LOG");
  gDatabase().Init();
  return gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb");
}

// The shipped database beside the program, read as start-up reads it, with
// the built-in option lists; false when it cannot be put there.
inline bool StartWithShippedDatabase(const QString& programDir) {
  if (!QFile::copy(VARNEL_SOURCE_DIR "/data/database.vdb", QDir(programDir).filePath("database.vdb"))) return false;
  gDatabase().Init();
  InitialiseTables();
  return true;
}
