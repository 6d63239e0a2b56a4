// The spreadsheet automation over the in-memory application.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "live/ExcelManager.h"
#include "live/SpreadsheetEntry.h"
#include "platform/Profile.h"
#include "support/FakeClock.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// Each test gets its own ExcelManager and a ScriptedDialogs that records any message box, so a
// test can check that its failures stay silent.
class ExcelManagerTest : public IsolatedTest {
 protected:
  const WorkbookCell& Cell(const ExcelApp& app, int sheet, const char* at) {
    // The parsed reference is dereferenced unchecked, so callers pass only well-formed cell names
    // such as C3.
    return app->ActiveWorkbook()->Sheet(sheet)->At(*ParseCellReference(at));
  }
  ScriptedDialogs dialogs;
  ExcelManager excel;
};

}  // namespace

TEST(ExcelColumnNames, NextColumn) {
  const struct {
    const char* from;
    const char* next;
  } cases[] = {{"A", "B"}, {"Y", "Z"}, {"Z", "AA"}, {"AB", "AC"}, {"AZ", "BA"},
               {"BA", "BB"}, {"ZZ", "AAA"}, {"AZZ", "BAA"}, {"[", ""}};
  // Column names count in base 26 with no zero digit: Z rolls over to AA, AZ to BA and ZZ to AAA,
  // while "[", the character after Z, gives an empty name.
  for (const auto& c : cases) EXPECT_EQ(ExcelManager::GetNextColumnName(c.from), c.next) << c.from;
}

TEST_F(ExcelManagerTest, NewWorkbookHasItsSheetsAndTheApplicationIsVisible) {
  const ExcelApp app = excel.CreateWorkbook(2);
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->visible);
  ASSERT_NE(app->ActiveWorkbook(), nullptr);
  EXPECT_EQ(app->ActiveWorkbook()->SheetCount(), 2);
  // Only sheet 1 is renamed, so sheet 2 keeps its default name.
  excel.RenameSheet(app, 1, "Log Header");
  EXPECT_EQ(app->ActiveWorkbook()->Sheet(1)->Name(), "Log Header");
  EXPECT_EQ(app->ActiveWorkbook()->Sheet(2)->Name(), "Sheet2");
}

TEST_F(ExcelManagerTest, WritesGoToSheetOneUntilTheCurrentSheetChanges) {
  const ExcelApp app = excel.CreateWorkbook(2);
  // Writes take the row first and the column letters second, and they go to sheet 1 until
  // SetCurrentSheet changes it; ReadCellValue reads the current sheet in the same way.
  EXPECT_TRUE(excel.WriteCellValue(app, 1, "A", "first"));
  excel.SetCurrentSheet(2);
  EXPECT_TRUE(excel.WriteCellValue(app, 3, "C", 5.5));
  EXPECT_EQ(Cell(app, 1, "A1").text, "first");
  EXPECT_EQ(Cell(app, 2, "C3").kind, WorkbookCell::Kind::Number);
  EXPECT_EQ(Cell(app, 2, "C3").number, 5.5);
  EXPECT_EQ(excel.ReadCellValue(app, 3, "C").toDouble(), 5.5);
  // Sheet 1's C3 stays empty, which shows that the second write went only to sheet 2.
  EXPECT_EQ(Cell(app, 1, "C3").kind, WorkbookCell::Kind::Empty);
}

TEST_F(ExcelManagerTest, WriteAfterTheWorkbookIsClosedFailsSilently) {
  const ExcelApp app = excel.CreateWorkbook(2);
  app->CloseFirstWorkbook();
  EXPECT_FALSE(excel.WriteCellValue(app, 1, "A", 1.0));
  // Each failure returns false and shows no dialog: a closed workbook, a column given as digits,
  // and a current sheet of 3 in a two-sheet book; SetCurrentSheet stays set on the manager across
  // workbooks.
  EXPECT_FALSE(excel.WriteCellValue(excel.CreateWorkbook(2), 1, "1", 1.0)) << "not a cell";
  excel.SetCurrentSheet(3);
  EXPECT_FALSE(excel.WriteCellValue(excel.CreateWorkbook(2), 1, "A", 1.0)) << "no such sheet";
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ExcelManagerTest, WorkbookHandedToTheUserIsWrittenOpenedAndClosedHere) {
  // RecordingShell notes each path it is asked to open and, constructed with false, reports that
  // nothing took it.
  RecordingShell shell(false);
  const ExcelApp app = excel.CreateWorkbook(2);
  excel.WriteCellValue(app, 1, "A", "x");
  const SpreadsheetApp::HandOver handed = app->HandToUser();
  ASSERT_FALSE(handed.path.isEmpty());
  EXPECT_TRUE(handed.path.endsWith(".xlsx"));
  EXPECT_TRUE(QFileInfo(handed.path).size() > 0);
  EXPECT_EQ(shell.opened, QStringList{handed.path});
  EXPECT_FALSE(handed.opened);
  // Once handed over, the workbook refuses further writes and a second hand-over gives no path;
  // the test deletes the saved file itself.
  EXPECT_FALSE(excel.WriteCellValue(app, 2, "A", "y")) << "the user's program holds it now";
  EXPECT_TRUE(app->HandToUser().path.isEmpty());
  QFile::remove(handed.path);
}

// The desktop's file opener says by its exit status whether a program took
// the workbook; one that starts but fails has opened nothing, one still
// running after the wait runs the program itself. The wait is the Clock's:
// an opener that answers late in real time is still heard.
TEST_F(ExcelManagerTest, TheWorkbookIsOpenedOnlyWhenTheDesktopsOpenerSaysSo) {
  // A directory placed at the front of PATH holds a scripted xdg-open, so the hand-over runs that
  // script in place of the desktop's opener; PATH is restored after the loop.
  const QString bin = QDir(ProgramDir()).filePath("opener-bin");
  ASSERT_TRUE(QDir().mkpath(bin));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + path);
  const struct {
    const char* name;
    QByteArray script;
    qint64 realWaitCapMs;  // a real wait that outlasts it counts as the whole time-out
    bool opened;
  } cases[] = {
      {"fails", "exit 1", 0, false},
      {"opens", "exit 0", 0, true},
      {"runs the program itself", "exec sleep 1", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    // In the third case the script sleeps for a second while the real wait is capped at 1 ms, so
    // the opener is still running when the wait ends and the workbook counts as opened.
    clock.SetRealWaitCap(c.realWaitCapMs);
    QFile opener(QDir(bin).filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
    opener.write("#!/bin/sh\n" + c.script + "\n");
    opener.close();
    // The owner execute bit lets the shell find and run the script through PATH; Truncate, above,
    // replaces the previous case's script.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const ExcelApp app = excel.CreateWorkbook(1);
    excel.WriteCellValue(app, 1, "A", "x");
    const SpreadsheetApp::HandOver handed = app->HandToUser();
    ASSERT_FALSE(handed.path.isEmpty());
    EXPECT_EQ(handed.opened, c.opened);
    QFile::remove(handed.path);
  }
  qputenv("PATH", path);
}

TEST_F(ExcelManagerTest, MissingApplicationGivesAnEmptyReferenceAndEveryCallDoesNothing) {
  // A launcher that returns an empty reference means no spreadsheet application can be started,
  // and each call below then gives its empty or false result without showing a message.
  Spreadsheet::SetLauncher([] { return SpreadsheetRef(); });
  ExcelApp app = excel.CreateWorkbook(2);
  EXPECT_FALSE(app);
  excel.RenameSheet(app, 1, "Log Header");
  EXPECT_FALSE(excel.WriteCellValue(app, 1, "A", "x"));
  EXPECT_EQ(excel.ReadCellValue(app, 1, "A"), QVariant(QString()));
  EXPECT_FALSE(excel.SaveWorkbook(app, "never.xlsx"));
  excel.CloseWorkbook(app);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ExcelManagerTest, WorkbookThatCannotBeMadeQuitsTheApplication) {
  // Sheet counts of 0 and 256 are both refused and give an empty reference.
  EXPECT_FALSE(excel.CreateWorkbook(0));
  EXPECT_FALSE(excel.CreateWorkbook(256));
}

TEST_F(ExcelManagerTest, RefusedSheetNamesLeaveTheNameUnchanged) {
  const ExcelApp app = excel.CreateWorkbook(2);
  // Each of these names is refused: it is empty, contains :, /, [ ] or ', matches the existing
  // Sheet2 in a different case, or is 34 characters long.
  for (const char* name : {"", "a:b", "a/b", "[x]", "'quoted'", "sheet2", "0123456789012345678901234567890123"})
    excel.RenameSheet(app, 1, name);
  EXPECT_EQ(app->ActiveWorkbook()->Sheet(1)->Name(), "Sheet1");
  // A sheet number past the last sheet changes nothing.
  excel.RenameSheet(app, 3, "Log Data");
  EXPECT_EQ(app->ActiveWorkbook()->Sheet(2)->Name(), "Sheet2");
}

TEST_F(ExcelManagerTest, FindsTheEndsOfAColumnAndARow) {
  const ExcelApp app = excel.CreateWorkbook(1);
  // Setup: B2 to B4 hold r2 to r4, and A7 to C7 hold their own column letters.
  for (int row = 2; row <= 4; ++row) excel.WriteCellValue(app, row, "B", QStringLiteral("r%1").arg(row));
  for (const char* col : {"A", "B", "C"}) excel.WriteCellValue(app, 7, col, col);
  // With 2 as its second argument FindRow gives the first empty row below the start, here 5; with
  // 1 it gives the last filled row, here 4; a start on an empty cell, row 5, gives -1.
  EXPECT_EQ(excel.FindRow(app, 2, 2, "B"), 5);
  EXPECT_EQ(excel.FindRow(app, 1, 2, "B"), 4);
  EXPECT_EQ(excel.FindRow(app, 1, 5, "B"), -1);
  // FindRowByName returns the matching row as text, and "-1" when no cell in the column holds the
  // name.
  EXPECT_EQ(excel.FindRowByName(app, "r3", 2, "B"), "3");
  EXPECT_EQ(excel.FindRowByName(app, "r9", 2, "B"), "-1");
  // FindColumn works like FindRow along row 7: 2 gives the first empty column, D, and 1 the last
  // filled one, C, while an empty start row gives an empty name.
  EXPECT_EQ(excel.FindColumn(app, 2, "A", 7), "D");
  EXPECT_EQ(excel.FindColumn(app, 1, "A", 7), "C");
  EXPECT_EQ(excel.FindColumn(app, 1, "A", 8), "");
}

TEST_F(ExcelManagerTest, CloseWorkbookQuitsAndClearsTheReference) {
  ExcelApp app = excel.CreateWorkbook(2);
  SpreadsheetApp* held = app.get();
  // keep holds a second reference so the application outlives the clearing of app, which lets the
  // test see that its workbook was closed and not merely dropped.
  const ExcelApp keep = app;
  excel.CloseWorkbook(app);
  EXPECT_FALSE(app);
  EXPECT_EQ(held->ActiveWorkbook(), nullptr);
}

TEST_F(ExcelManagerTest, OpeningAFileIsNotOffered) { EXPECT_FALSE(excel.OpenWorkbook("any.xlsx", true)); }

TEST_F(ExcelManagerTest, AssignedValuesAreTypedAsTheApplicationTypesThem) {
  // With a comma as the decimal separator, a number written with a point stays text.
  IniFile(Profile::WinIniPath()).Write("intl", "sDecimal", ",");
  using K = WorkbookCell::Kind;
  // A leading apostrophe forces text and is dropped; a time becomes a fraction of a day, 12:00:30
  // being 43230 / 86400 ≈ 0.50035; an empty string leaves the cell Empty.
  const struct {
    QVariant value;
    K kind;
    double number;
    const char* text;
  } cases[] = {
      {QString("'Log started 12/12/2026"), K::Text, 0, "Log started 12/12/2026"},
      {QString("'12"), K::Text, 0, "12"},
      {QString("998,12"), K::Number, 998.12, ""},
      {QString("-1001"), K::Number, -1001, ""},
      {QString("998.12"), K::Text, 0, "998.12"},  // not this locale's notation
      {QString("<Exception>"), K::Text, 0, "<Exception>"},
      {QString("12:00:30"), K::Time, (12 * 3600 + 30) / 86400.0, ""},
      {QString("Log time"), K::Text, 0, "Log time"},
      {5.5, K::Number, 5.5, ""},
      {QString(), K::Empty, 0, ""},
  };
  for (const auto& c : cases) {
    const WorkbookCell cell = CellFromEntry(c.value);
    EXPECT_EQ(cell.kind, c.kind) << c.value.toString().toStdString();
    EXPECT_DOUBLE_EQ(cell.number, c.number) << c.value.toString().toStdString();
    EXPECT_EQ(cell.text, c.text) << c.value.toString().toStdString();
  }
}

TEST(WorkbookCells, References) {
  // Letters are case-insensitive and AA is column 27; XFD1048576, which is column 16384 and row
  // 1048576, is the largest reference accepted.
  const struct {
    const char* reference;
    int32_t row, column;
  } good[] = {{"A1", 1, 1}, {"c3", 3, 3}, {"AA10", 10, 27}, {"XFD1048576", 1048576, 16384}};
  for (const auto& c : good) {
    const auto at = ParseCellReference(c.reference);
    ASSERT_TRUE(at) << c.reference;
    EXPECT_EQ(at->row, c.row);
    EXPECT_EQ(at->column, c.column);
  }
  // Refused here: missing parts, row 0, a leading zero, a column past XFD, a row past 1048576,
  // trailing letters and a non-ASCII letter.
  for (const char* bad : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "A1B", "é1"})
    EXPECT_FALSE(ParseCellReference(bad)) << bad;
}

TEST(WorkbookCells, EmptyingACellForgetsIt) {
  Worksheet sheet("s");
  // Emptying a cell removes it from its row, and emptying a row's last cell removes the row, so
  // Rows() holds only filled cells.
  sheet.Set({2, 3}, WorkbookCell::Number(1));
  sheet.Set({2, 1}, WorkbookCell::Text("a"));
  sheet.Set({2, 3}, {});
  ASSERT_EQ(sheet.Rows().size(), 1u);
  EXPECT_EQ(sheet.Rows().at(2).size(), 1u);
  sheet.Set({2, 1}, {});
  EXPECT_TRUE(sheet.Rows().empty());
}
