/*
 * Checks how tab-separated log text is turned into fixed-column text, and the helpers around log
 * files. FixedColumnLine is checked directly against a table. ConvertLogToNotepadFormat runs on
 * real files under ProgramDir, while ScriptedDialogs records every message box so a test can count
 * the boxes and read their title and text. The interval clamp and the log file name check are
 * covered by plain value cases.
 */
#include "live/NotepadFormat.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include "live/LiveSetup.h"
#include "live/NotepadConversion.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

using NotepadFormatTest = IsolatedTest;

// The expected lines below are spelled with this padding, so each column width can be read off as
// text length plus blanks.
QByteArray Blanks(int n) { return QByteArray(n, ' '); }

void Write(const QString& path, const QByteArray& content) {
  QFile f(path);
  // An ASSERT here returns from Write only; the calling test carries on without the file.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

}  // namespace

TEST_F(NotepadFormatTest, FixedColumnLines) {
  struct Case {
    QByteArray in;
    QByteArray out;
  };
  // Each tab-ended cell fills 14 columns: up to 13 characters padded with blanks, or a longer text
  // cut to 12 characters plus '_' and one blank. "Line density (kg/m3)" (20 characters) becomes
  // "Line density_ ". Text after the last tab, or a line with no tab, is left as it is.
  const Case cases[] = {
      {"10:15:02\t998.1234\t25.5\t\t1001.2",
       "10:15:02" + Blanks(6) + "998.1234" + Blanks(6) + "25.5" + Blanks(10) + Blanks(14) + "1001.2"},
      {"1234567890123\tx", "1234567890123 x"},
      {"12345678901234\tx", "123456789012_ x"},
      {"Line density (kg/m3)\t", "Line density_ "},
      {"Log started 12/01/2026", "Log started 12/01/2026"},
      {"", ""},
      {"\t", Blanks(14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(FixedColumnLine(c.in), c.out);
  }
  // Four 14-column cells plus the unpadded "1001.2": 4 × 14 + 6 = 62.
  EXPECT_EQ(FixedColumnLine(cases[0].in).size(), 62);
}

TEST_F(NotepadFormatTest, RewriteReplacesTheLogLineByLine) {
  const QString log = QDir(ProgramDir()).filePath("LOG1.TXT");
  // The empty CRLF lines stay empty and every line keeps its CRLF. The trailing tab makes "998.1"
  // a 14-column cell and adds a further 14 blanks for the empty cell after it.
  Write(log, "\r\n\r\nLog time\tSlave 1\t\r\n10:15:02\t998.1\t\t\r\n");
  ScriptedDialogs dialogs;
  ConvertLogToNotepadFormat(log);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(FileBytes(log), "\r\n\r\nLog time" + Blanks(6) + "Slave 1" + Blanks(7) + "\r\n10:15:02" + Blanks(6) +
                              "998.1" + Blanks(9) + Blanks(14) + "\r\n");
  // The conversion may use other files in the folder, but only the log may remain afterwards.
  EXPECT_EQ(QDir(ProgramDir()).entryList(QDir::Files), QStringList{"LOG1.TXT"}) << "no temporary file left";
}

TEST_F(NotepadFormatTest, FailedRewriteLeavesTheLogAndSaysSoOnce) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold against root";
  const QString folder = QDir(ProgramDir()).filePath("locked");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString log = QDir(folder).filePath("LOG1.TXT");
  Write(log, "a\tb\r\n");
  // With only read and search rights, no new file can be made beside the log, so the rewrite
  // cannot proceed.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  ScriptedDialogs dialogs;
  ConvertLogToNotepadFormat(log);
  // Owner write is restored before the checks; without it the log inside the folder could not be
  // deleted later.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(FileBytes(log), "a\tb\r\n");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");
}

// The file exists and can be read, so the one File Error here comes from the folder, and its text
// must name the path.
TEST_F(NotepadFormatTest, LogInAFolderNoFileCanBeCreatedInIsReportedOnce) {
  // Nobody, root included, creates files in a process's /proc folder.
  const QString log = QStringLiteral("/proc/self/status");
  ScriptedDialogs dialogs;
  ConvertLogToNotepadFormat(log);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");
  EXPECT_TRUE(dialogs.LastMessage().text.contains(log));
}

TEST_F(NotepadFormatTest, MissingLogIsReportedOnce) {
  ScriptedDialogs dialogs;
  ConvertLogToNotepadFormat(QDir(ProgramDir()).filePath("NONE.TXT"));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");
  // Failing on a missing log must not create it.
  EXPECT_FALSE(QFile::exists(QDir(ProgramDir()).filePath("NONE.TXT")));
}

TEST_F(NotepadFormatTest, IntervalIsClampedToOneHour) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "1"}, {"", "1"}, {"5000", "3600"}, {"9999", "3600"}, {"1", "1"}, {"3600", "3600"}, {"60", "60"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ClampLogInterval(in), out) << in;
}

TEST_F(NotepadFormatTest, FileNameCheck) {
  ScriptedDialogs dialogs;
  QString name = QDir(ProgramDir()).filePath("log1");
  // The name is passed by reference: the check appends ".TXT" in place, trials the file and
  // removes it again.
  EXPECT_TRUE(CheckLogFileName(name));
  EXPECT_TRUE(name.endsWith("log1.TXT")) << "the name keeps the case typed";
  EXPECT_FALSE(QFile::exists(name)) << "the trial file is removed";

  QString dotted = QDir(ProgramDir()).filePath("DATA.V2/LOG1");
  // A point anywhere in the path, here in the folder part, stops ".TXT" from being added. The
  // folder does not exist, so the trial fails with a General Error.
  EXPECT_FALSE(CheckLogFileName(dotted));
  EXPECT_TRUE(dotted.endsWith("DATA.V2/LOG1")) << "a name with a point gets no extension";
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text,
            "The pathname is invalid or the directory is read-only. Leave the box blank to stop checking the filename.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");

  const QString existing = QDir(ProgramDir()).filePath("OLD.TXT");
  Write(existing, "x");
  QString same = existing;
  // An existing file passes the check, and its bytes are left untouched.
  EXPECT_TRUE(CheckLogFileName(same));
  EXPECT_EQ(FileBytes(existing), "x");
}
