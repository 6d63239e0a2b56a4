// Every writer of the program against a full disk and a planted link: a file
// written by rename is whole or unchanged and replaces a link; a log that
// grows line by line refuses a link. The user's file the link names is never
// written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "device/CTextManager.h"
#include "live/HealthCheckFakes.h"
#include "live/HealthCheckReport.h"
#include "live/LiveLog.h"
#include "live/NotepadFormat.h"
#include "platform/Profile.h"
#include "platform/com/Registry.h"
#include "support/FileTraps.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

struct Writer {
  const char* name;
  bool byRename;  // false: a log opened for appending
  std::function<bool(const QString& path)> write;
  bool settings = false;  // rewrites what it reads: a settings file
};

bool WriteDump(const QString& path) {
  CTextManager tm;
  tm.Init();
  if (!tm.CreateRegDumpFile(path)) return false;
  tm.AddRawTextToRegDump(QString(40, u'x'), true);
  return tm.CloseRegDumpFile();
}

bool WriteLiveLogLine(const QString& path) {
  if (!OpenLiveLog(path, true)) return false;
  const bool written = WriteLiveLog(QByteArray(40, 'x')).result == LiveLogWrite::Result::Written;
  return CloseLiveLogReporting().isEmpty() && written;
}

bool WriteErrorLog(const QString& path) {
  gErrorLogPath = path;
  LogError(QString(40, u'x'));
  return QFile::exists(path) && PlantedLink::Content(path).contains("xxxx");
}

bool WriteHealthCheckReport(const QString& path) {
  // The report goes in front of the dump that stands under the name.
  FakeView view;
  HealthCheck::Series series;
  return PrependHealthCheckReport(path, view, series);
}

const Writer kWriters[] = {
    {"health-check report", true, WriteHealthCheckReport},
    {"register dump", true, WriteDump},
    {"fixed-column log rewrite", true, RewriteLogInFixedColumns},
    {"settings file", true,
     [](const QString& path) { return IniFile(path).Write("Section", "Key", QString(40, u'v')); }, true},
    {"registry file", true,
     [](const QString& path) {
       return com::Registry(path).SetString("HKEY_CURRENT_USER\\Software\\Test", "Name", "Value");
     },
     true},
    {"live log", false, WriteLiveLogLine},
    {"error log", false, WriteErrorLog},
};

class FileWritersTest : public IsolatedTest {
 protected:
  ScriptedDialogs dialogs;  // the report's "File Error" box
  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }
  QStringList Entries() const {
    return QDir(ProgramDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
};

}  // namespace

TEST_F(FileWritersTest, APlantedLinkIsNeverWrittenThrough) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const PlantedLink planted(Path("target.txt"), Path("own.txt"));
    const bool written = w.write(Path("target.txt"));
    EXPECT_TRUE(planted.VictimUntouched());
    // By rename the link itself is replaced; a log refuses to open it.
    EXPECT_EQ(written, w.byRename);
    EXPECT_EQ(planted.LinkReplaced(), w.byRename);
    // Nor is a settings file read through it: the new file holds nothing of
    // the file the link named.
    if (w.settings) {
      EXPECT_FALSE(
          PlantedLink::Content(Path("target.txt")).contains(QByteArray(PlantedLink::kVictimContent).trimmed()));
    }
    QFile::remove(Path("target.txt"));
    QFile::remove(Path("own.txt"));
  }
}

TEST_F(FileWritersTest, AFullDiskLeavesTheOldFileWholeAndNothingBesideIt) {
  const QByteArray previous = "[Section]\r\nKey=old\r\n";
  for (const Writer& w : kWriters) {
    if (!w.byRename) continue;
    SCOPED_TRACE(w.name);
    QFile old(Path("target.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write(previous);
    old.close();
    QStringList before = Entries();
    before.removeAll("target.txt.lock");
    {
      const FileSizeLimit limit(8);
      EXPECT_FALSE(w.write(Path("target.txt")));
    }
    EXPECT_EQ(PlantedLink::Content(Path("target.txt")), previous);
    QStringList after = Entries();
    after.removeAll("target.txt.lock");  // the registry's lock file stays by design
    EXPECT_EQ(after, before);
  }
}
