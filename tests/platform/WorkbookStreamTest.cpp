// A workbook whose rows go to its file as they are written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/SpreadsheetApp.h"
#include "platform/Workbook.h"
#include "support/RecordingShell.h"
#include "support/TestEnvironment.h"

namespace {

// Each test gets its own temporary folder for the workbook files.
class WorkbookStreamTest : public IsolatedTest {
 protected:
  QByteArray Bytes(const QString& path) {
    QFile f(path);
    // An empty array stands for a file that cannot be opened, so the checks that follow fail
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(WorkbookStreamTest, ARowLeavesMemoryForTheFileWhenTheNextRowStarts) {
  // Sheets are numbered from 1. Sheet 1 keeps the default name "Sheet1".
  Workbook book(2);
  ASSERT_TRUE(book.RenameSheet(2, "Log Data"));
  const QString path = dir.filePath("log.xlsx");
  ASSERT_TRUE(book.StreamRowsTo(path));
  EXPECT_FALSE(book.StreamRowsTo(path)) << "already streaming";
  Worksheet& data = *book.Sheet(2);
  // Sheet 1 gets a cell after streaming has started. Only the data sheet is checked for holding
  // one row.
  ASSERT_TRUE(book.Sheet(1)->Set({3, 1}, WorkbookCell::Text("started")));
  // The columns of each row are set in the order 1, 3, 2. Starting row n+1 sends row n to the
  // file, so exactly one row is ever held in memory.
  for (int32_t row = 1; row <= 5000; ++row) {
    ASSERT_TRUE(data.Set({row, 1}, WorkbookCell::Time(row / 86400.0)));
    ASSERT_TRUE(data.Set({row, 3}, WorkbookCell::Number(row + 0.5)));
    ASSERT_TRUE(data.Set({row, 2}, WorkbookCell::Text("<Exception>")));
    ASSERT_EQ(data.Rows().size(), 1u) << row;
  }
  EXPECT_EQ(data.At({5000, 3}).number, 5000.5) << "the row being written is still held";
  // A row already sent to the file reads as Empty, and setting a cell in it fails.
  EXPECT_EQ(data.At({4999, 3}).kind, WorkbookCell::Kind::Empty);
  EXPECT_FALSE(data.Set({4999, 4}, WorkbookCell::Number(1))) << "its row is in the file";
  // Once streaming starts, sheets cannot be renamed, because their names are already in the file.
  EXPECT_FALSE(book.RenameSheet(1, "Header")) << "the file has the sheets under their names";
  EXPECT_EQ(book.Sheet(1)->Name(), "Sheet1");

  ASSERT_TRUE(book.FinishStream());
  const QByteArray file = Bytes(path);
  ASSERT_TRUE(file.startsWith("PK\x03\x04")) << "an .xlsx file is a zip archive";
  EXPECT_TRUE(file.contains("xl/worksheets/sheet2.xml"));
  EXPECT_GT(file.size(), 10000) << "5000 rows";
}

TEST_F(WorkbookStreamTest, AStreamThatNeverFinishedLeavesNoFile) {
  const QString path = dir.filePath("log.xlsx");
  {
    Workbook book(1);
    // A file already exists at the path before streaming begins.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(book.StreamRowsTo(path));
    ASSERT_TRUE(book.Sheet(1)->Set({1, 1}, WorkbookCell::Number(1)));
    ASSERT_TRUE(book.Sheet(1)->Set({2, 1}, WorkbookCell::Number(2)));
  }
  // The book is destroyed without FinishStream. This removes the file at the path as well,
  // including the one that existed before.
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(WorkbookStreamTest, HandedOverWorkbookIsTheStreamedFileUnderTheHandOverName) {
  // RecordingShell receives the request to open the handed-over file.
  RecordingShell desktop(true);
  // The temporary folder is this test's own until it ends.
  struct TemporaryFolder {
    // TMPDIR is saved before the constructor body changes it. The destructor then puts back the
    // saved value, or removes the variable if the saved value was empty.
    QByteArray saved = qgetenv("TMPDIR");
    explicit TemporaryFolder(const QString& path) { qputenv("TMPDIR", path.toLocal8Bit()); }
    ~TemporaryFolder() { saved.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", saved); }
  } temporary(dir.path());
  SpreadsheetApp app;
  app.sheetsInNewWorkbook = 2;
  Workbook* book = app.AddWorkbook();
  ASSERT_TRUE(app.StreamActiveWorkbook());
  // The stream is staged under TMPDIR, which is this test's folder.
  const QString staged = book->StreamPath();
  EXPECT_TRUE(staged.startsWith(dir.path()));
  for (int32_t row = 1; row <= 3; ++row) ASSERT_TRUE(book->Sheet(2)->Set({row, 1}, WorkbookCell::Number(row)));
  // HandToUser finishes the stream and moves the file to a name starting "Varnel live log ". It
  // asks for the file to be opened and leaves no active workbook.
  const SpreadsheetApp::HandOver handed = app.HandToUser();
  EXPECT_TRUE(handed.opened);
  EXPECT_TRUE(QFileInfo(handed.path).fileName().startsWith("Varnel live log ")) << handed.path.toStdString();
  EXPECT_TRUE(Bytes(handed.path).startsWith("PK\x03\x04"));
  EXPECT_FALSE(QFileInfo::exists(staged));
  EXPECT_EQ(app.ActiveWorkbook(), nullptr);
  // Only the handed-over file remains in the folder, so the staged file was moved, not copied.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(handed.path).fileName()});

  // With streamRows false, StreamActiveWorkbook refuses, and the workbook stays in memory.
  app.streamRows = false;
  app.AddWorkbook();
  EXPECT_FALSE(app.StreamActiveWorkbook()) << "this application keeps its workbooks in memory";
}
