/*
 * Tests for WholeFile, which writes a file through Open, Write and Commit, and for OpenLogFile.
 * WholeFile replaces the target only when Commit succeeds, keeps the old file's permissions,
 * leaves no other entry in the folder, and replaces a symbolic link rather than writing through
 * it. OpenLogFile appends to or empties only a regular file. It refuses links, FIFOs, devices and
 * directories, and reports why.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/LogFile.h"
#include "platform/WholeFile.h"
#include "support/FileTraps.h"

namespace {

class WholeFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  void Put(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Hidden and system entries are listed too, so a leftover dot-named temporary file would show
  // up.
  QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System); }
  static bool WriteWhole(const QString& path, const QByteArray& bytes) {
    WholeFile file(path);
    // The && chain stops at the first failure, so a failed Open skips Write and Commit.
    return file.Open() && file.Write(bytes) && file.Commit();
  }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(WholeFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
  ASSERT_TRUE(WriteWhole(Path("new.txt"), "fresh"));
  EXPECT_EQ(PlantedLink::Content(Path("new.txt")), "fresh");
  Put("old.txt", "old content");
  ASSERT_TRUE(QFile::setPermissions(Path("old.txt"), QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(WriteWhole(Path("old.txt"), "replaced"));
  EXPECT_EQ(PlantedLink::Content(Path("old.txt")), "replaced");
  // The user bits appear as well because the file belongs to the user running the test.
  EXPECT_EQ(QFile::permissions(Path("old.txt")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(Entries(), (QStringList{"new.txt", "old.txt"}));  // nothing left beside them
}

TEST_F(WholeFileTest, AFullDiskLeavesTheOldFileWholeAndNothingBesideIt) {
  Put("dump.txt", "the previous dump");
  {
    // Within this scope, files are capped at 100 bytes, so the 5000-byte write cannot be
    // committed. Commit then reports false with an error string.
    const FileSizeLimit limit(100);
    WholeFile file(Path("dump.txt"));
    ASSERT_TRUE(file.Open());
    file.Write(QByteArray(5000, 'x'));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.ErrorString().isEmpty());
  }
  EXPECT_EQ(PlantedLink::Content(Path("dump.txt")), "the previous dump");
  EXPECT_EQ(Entries(), QStringList{"dump.txt"});
}

TEST_F(WholeFileTest, NoCommitOrAMissingFolderChangesNothing) {
  Put("dump.txt", "kept");
  {
    WholeFile file(Path("dump.txt"));
    ASSERT_TRUE(file.Open());
    file.Write("half a dump");
  }
  EXPECT_EQ(PlantedLink::Content(Path("dump.txt")), "kept");
  EXPECT_EQ(Entries(), QStringList{"dump.txt"});
  WholeFile missing(Path("no/such/folder/dump.txt"));
  // With no folder to write into, Open fails, and the later Write and Commit also return false.
  EXPECT_FALSE(missing.Open());
  EXPECT_FALSE(missing.Write("x"));
  EXPECT_FALSE(missing.Commit());
}

TEST_F(WholeFileTest, APlantedLinkIsReplacedNeverWrittenThrough) {
  // This makes dump.txt a symbolic link to own.txt. After the write, own.txt is unchanged and
  // dump.txt is a regular file holding the dump.
  const PlantedLink planted(Path("dump.txt"), Path("own.txt"));
  ASSERT_TRUE(WriteWhole(Path("dump.txt"), "the dump"));
  EXPECT_TRUE(planted.VictimUntouched());
  EXPECT_TRUE(planted.LinkReplaced());
  EXPECT_EQ(PlantedLink::Content(Path("dump.txt")), "the dump");
}

TEST_F(WholeFileTest, ALogOpensOnlyARegularFileNeverThroughALink) {
  Put("log.txt", "line 1\n");
  // False appends to the existing content and true empties the file, as the two content checks
  // show.
  int fd = OpenLogFile(Path("log.txt"), false);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "line 2\n", 7), 7);
  ::close(fd);
  EXPECT_EQ(PlantedLink::Content(Path("log.txt")), "line 1\nline 2\n");
  fd = OpenLogFile(Path("log.txt"), true);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(PlantedLink::Content(Path("log.txt")), "");

  const PlantedLink planted(Path("linked.txt"), Path("own.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
  const struct {
    QString path;
    const char* reason;
  } refused[] = {{Path("linked.txt"), "symbolic link"}, {Path("fifo"), "not a regular file"},
                 {"/dev/null", "not a regular file"}, {dir.path(), ""}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path.toStdString());
    // Both modes are refused, so emptying a file can never reach a link target.
    for (const bool emptied : {false, true}) {
      QString reason;
      EXPECT_EQ(OpenLogFile(c.path, emptied, &reason), -1);  // at once: a FIFO without a reader does not block
      EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
    }
  }
  EXPECT_TRUE(planted.VictimUntouched());
}
