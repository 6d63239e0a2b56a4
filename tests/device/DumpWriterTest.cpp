/*
 * Tests for how CTextManager writes register dumps. The fixture fills the global database with
 * five locations: one has options, one is limited to fork units and one has a non-ASCII name. It
 * also turns on simulation mode, sets the unit type and resets the text manager. Each test opens a
 * dump with CreateRegDumpFile, adds headings, cells and register lines, closes it with
 * CloseRegDumpFile and compares the bytes read back with an expected file or string. Other tests
 * cover fixed-width cells, files that cannot be opened, writes that fail under a size limit, text
 * added while no file is open, link replacement, Init, and the logging helpers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "support/FileTraps.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

class DumpWriterTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // The error log goes into the test's program folder, so Log() reads only what this test wrote.
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    CDatabase& db = gDatabase();
    db.Init();
    db.AddLocation(1, "Line density", kAllUnits, 1, 0, 0, 0, false, false, QVariant(998.2), "0");
    db.AddLocation(2, "Slave address", kAllUnits, 0, 1, 255, 0, false, false, QVariant::fromValue<int32_t>(7), "0");
    db.AddLocation(9, "Status bits", kAllUnits, 0, 8, 255, 0, false, false, QVariant::fromValue<int32_t>(5), "0");
    db.AddOption(9, 1, "A", kAllUnits);
    db.AddOption(9, 2, "B", kAllUnits);
    db.AddOption(9, 4, "C", kAllUnits);
    // Location 15 exists only for UnitBit::Fork, so the sample dump uses it as a register the TR21
    // standard unit lacks.
    db.AddLocation(15, "Fork only", UnitBit::Fork, 0, 1, 255, 0, false, false, QVariant(1), "0");
    // The name holds a non-ASCII character, so the byte-for-byte comparisons also check how such a
    // name is encoded.
    db.AddLocation(20, QString::fromUtf16(u"Period µs"), kAllUnits, 1, 0, 255, 0, false, false, QVariant(123.456),
                   "0");
    db.SetSimulationMode(true);
    gConnectedUnit().SetUnitType(kUnitTR21Standard);
    tm.Init();
  }
  void TearDown() override {
    // Re-initialising the database keeps these locations from reaching later tests.
    gDatabase().Init();
    IsolatedTest::TearDown();
  }
  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>" rather than as empty bytes, so it can never match an
    // expected empty result.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QByteArray Log() const { return Read(gErrorLogPath); }

  // A little of everything the writer does, in one file.
  void WriteSampleDump() {
    // A fixed date keeps the headings identical to the expected files.
    const QString date = "01/02/2026";
    tm.AddFormattedRegDumpMainHeading(true, date);
    tm.AddFormattedTextToRegDump("Line density", false);
    tm.AddFormattedValueToRegDump(1, "2F", false);
    tm.AddFormattedTextToRegDump("a cell longer than sixteen", true);
    tm.AddFormattedValueToRegDump(15, "", true);  // no value on this unit
    tm.AddRawRegDumpMainHeading(true, date);
    tm.AddRawRegDumpInfoHeading();
    tm.AddFormattedTextToRegDump("pending", false);
    tm.AddRawRegisterLineToRegDump(2);  // stands before the pending cell
    tm.AddRawTextToRegDump("! end", true);
    tm.DumpRegList("Group title", {1, 2, 9, 15, 20});
    tm.AddFileReadRegisterLineToRegDump(2, "2 x 0000002A");
    tm.AddFileReadRegisterLineToRegDump(2, "2 x <reg read EXCEPTION>");
    tm.AddFileReadRegisterLineToRegDump(1, "1 x 3F800000");
    tm.AddFileReadRegisterLineToRegDump(15, "15 x 1");  // not on this unit: nothing
  }

  CTextManager tm;
};

}  // namespace

// With no SetExcelFormat call, the writer uses tab-separated cells.
TEST_F(DumpWriterTest, TabSeparatedDumpMatchesTheExpectedFileByteForByte) {
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("dump.txt")));
  WriteSampleDump();
  EXPECT_TRUE(tm.CloseRegDumpFile());
  EXPECT_FALSE(tm.IsFileOpen());
  EXPECT_EQ(Read(Path("dump.txt")), Read(VARNEL_TEST_DATA_DIR "/dump_tab.txt"));
}

TEST_F(DumpWriterTest, FixedWidthDumpMatchesTheExpectedFileByteForByte) {
  tm.SetExcelFormat(false);
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("dump.txt")));
  WriteSampleDump();
  EXPECT_TRUE(tm.CloseRegDumpFile());
  EXPECT_EQ(Read(Path("dump.txt")), Read(VARNEL_TEST_DATA_DIR "/dump_fixed.txt"));
}

TEST_F(DumpWriterTest, FixedWidthCellsArePaddedOrCut) {
  tm.SetExcelFormat(false);
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("cells.txt")));
  tm.AddFormattedTextToRegDump("exactly16chars!!", false);
  tm.AddFormattedTextToRegDump("twenty characters!!!", false);
  tm.AddFormattedTextToRegDump("", true);
  tm.SetFixedColumnWidth(0);  // ignored: a cell has at least one character
  tm.AddFormattedTextToRegDump("x", true);
  ASSERT_TRUE(tm.CloseRegDumpFile());
  const QByteArray blanks(16, ' ');
  // Traced: "exactly16chars!!" fills its 16-character cell as it is, and the 20-character text is
  // cut to 15 characters plus '_'. The empty cell becomes 16 blanks and ends the row. Width 0 is
  // ignored, so "x" is padded to 16. The last blanks and CRLF are the empty cell that the close
  // adds.
  EXPECT_EQ(Read(Path("cells.txt")),
            "exactly16chars!!twenty characte_" + blanks + "\r\nx" + QByteArray(15, ' ') + "\r\n" + blanks + "\r\n");
}

TEST_F(DumpWriterTest, CloseEndsTheFileWithOneEmptyCell) {
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("tab.txt")));
  EXPECT_TRUE(tm.CloseRegDumpFile());
  // With tabs, close's single empty cell is only the line end.
  EXPECT_EQ(Read(Path("tab.txt")), "\r\n");
  tm.SetExcelFormat(false);
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("fixed.txt")));
  tm.AddFormattedTextToRegDump("a", false);
  EXPECT_TRUE(tm.CloseRegDumpFile());
  // The pending "a" is padded to 16, then close adds its own empty 16-blank cell and the line end.
  EXPECT_EQ(Read(Path("fixed.txt")), "a" + QByteArray(15, ' ') + QByteArray(16, ' ') + "\r\n");
  EXPECT_FALSE(tm.CloseRegDumpFile());  // nothing open: nothing happens
}

TEST_F(DumpWriterTest, FileThatCannotBeOpenedIsReportedAndChangesNothing) {
  // Text added before any file is open stays pending through the failed create and reaches
  // first.txt.
  tm.AddRawTextToRegDump("kept ", false);
  EXPECT_FALSE(tm.CreateRegDumpFile(Path("no/such/folder/dump.txt")));
  EXPECT_FALSE(tm.IsFileOpen());
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("first.txt")));
  // A second file that cannot be opened is a failure even while the first is open.
  EXPECT_FALSE(tm.CreateRegDumpFile(Path("no/such/folder/dump.txt")));
  EXPECT_TRUE(tm.IsFileOpen());
  tm.AddRawTextToRegDump("line", true);
  EXPECT_TRUE(tm.CloseRegDumpFile());
  EXPECT_EQ(Read(Path("first.txt")), "kept line\r\n\r\n");
}

TEST_F(DumpWriterTest, FailedWritesMakeCloseReportFailureAndKeepTheOldFile) {
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("dump.txt")));
  tm.AddRawTextToRegDump("the previous dump", true);
  ASSERT_TRUE(tm.CloseRegDumpFile());
  {
    // For this scope, FileSizeLimit caps writes at 4096 bytes. 2000 lines of 100 characters run
    // far past it, so writes fail.
    const FileSizeLimit full(4096);
    ASSERT_TRUE(tm.CreateRegDumpFile(Path("dump.txt")));
    for (int i = 0; i < 2000; ++i) tm.AddRawTextToRegDump(QString(100, 'x'), true);
    EXPECT_TRUE(tm.WriteFailed());
    EXPECT_FALSE(tm.CloseRegDumpFile());
  }
  EXPECT_FALSE(tm.IsFileOpen());
  // The failed dump leaves the earlier file as it was, because the new file only takes its name on
  // a successful close.
  EXPECT_EQ(Read(Path("dump.txt")), "the previous dump\r\n\r\n");
  // The next dump starts clean.
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("after.txt")));
  EXPECT_FALSE(tm.WriteFailed());
  EXPECT_TRUE(tm.CloseRegDumpFile());
}

TEST_F(DumpWriterTest, WithoutAFileLinesAreAssembledAndDropped) {
  tm.AddFormattedTextToRegDump("lost", true);
  tm.AddRawRegisterLineToRegDump(2);
  tm.AddRawTextToRegDump("pending", false);
  // The cell, register line and raw text added without a file stay pending until ClearBuffer drops
  // them, so only "only" reaches clean.txt.
  tm.ClearBuffer();
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("clean.txt")));
  tm.AddRawTextToRegDump("only", true);
  ASSERT_TRUE(tm.CloseRegDumpFile());
  EXPECT_EQ(Read(Path("clean.txt")), "only\r\n\r\n");
}

TEST_F(DumpWriterTest, TheFileAppearsOnlyWhenClosedAndAPlantedLinkIsReplaced) {
  // PlantedLink places a symbolic link at dump.txt pointing to own.txt. The test expects close to
  // replace the link and never write through it.
  const PlantedLink planted(Path("dump.txt"), Path("own.txt"));
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("dump.txt")));
  tm.AddRawTextToRegDump("new", true);
  EXPECT_TRUE(QFileInfo(Path("dump.txt")).isSymLink());  // nothing in place before the close
  ASSERT_TRUE(tm.CloseRegDumpFile());
  EXPECT_EQ(Read(Path("dump.txt")), "new\r\n\r\n");
  EXPECT_TRUE(planted.LinkReplaced());
  EXPECT_TRUE(planted.VictimUntouched());
  // An unfinished file that a new one replaces never takes its name.
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("unfinished.txt")));
  tm.AddRawTextToRegDump("half", true);
  // Opening next.txt while unfinished.txt is open drops the unfinished one, so no file by that
  // name appears.
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("next.txt")));
  ASSERT_TRUE(tm.CloseRegDumpFile());
  EXPECT_FALSE(QFile::exists(Path("unfinished.txt")));
}

TEST_F(DumpWriterTest, InitRestoresTabCellsWithoutClosingTheFile) {
  tm.SetExcelFormat(false);
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("open.txt")));
  tm.AddRawTextToRegDump("pending", false);
  // Init clears the open flag without writing, so the close below returns false. It also restores
  // tab cells, giving "a\tb".
  tm.Init();
  EXPECT_FALSE(tm.IsFileOpen());
  EXPECT_FALSE(tm.CloseRegDumpFile());  // the flag is clear, so nothing is written
  ASSERT_TRUE(tm.CreateRegDumpFile(Path("next.txt")));
  tm.AddFormattedTextToRegDump("a", false);
  tm.AddFormattedTextToRegDump("b", true);
  ASSERT_TRUE(tm.CloseRegDumpFile());
  EXPECT_EQ(Read(Path("next.txt")), "a\tb\r\n\r\n");
}

TEST_F(DumpWriterTest, LoggingHelpers) {
  // The three bytes are logged as comma-separated two-digit hex.
  CTextManager::LogBinaryMessage("Reply: ", QString::fromLatin1("\x01\xB4\x36"));
  CTextManager::Timestamp("stamped");
  // Splitting on '\n' leaves each line's '\r', which the expected strings include.
  const QList<QByteArray> lines = Log().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Reply: 01, B4, 36\r");
  EXPECT_TRUE(lines[1].startsWith("[Timestamp = ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("stamped\r")) << lines[1].toStdString();
}
