/*
 * Keeps the open workbooks in a vector whose last element is the active one, and hands that
 * workbook to the user as an .xlsx file in the temporary folder. A workbook either stays in memory
 * and is written whole by WriteXlsxFile, or, after StreamActiveWorkbook, streams rows to its own
 * temporary file, which HandToUser finishes and moves to the hand-over name. Spreadsheet::Start
 * builds the application through a replaceable launcher.
 */
#include "platform/SpreadsheetApp.h"

#include <stdio.h>

#include <QDir>
#include <QTemporaryFile>

#include "platform/Shell.h"
#include "platform/XlsxFile.h"

namespace {
constexpr int kMaxSheets = 255;

std::function<SpreadsheetRef()>& launcher() {
  // Empty until SetLauncher installs one; Start then builds the default application.
  static std::function<SpreadsheetRef()> current;
  return current;
}

// A new empty file of the user's own in the shared temporary folder, kept
// after the program ends: the user's program reads a hand-over file and the
// user saves it elsewhere. "" when none can be made.
QString NewTemporaryFile(const QString& pattern) {
  // QTemporaryFile replaces the XXXXXX in the pattern with a unique part; turning off auto-remove
  // keeps the file after this object goes.
  QTemporaryFile file(QDir::temp().filePath(pattern));
  file.setAutoRemove(false);
  if (!file.open()) return QString();
  file.close();
  return file.fileName();
}
}  // namespace

Workbook* SpreadsheetApp::AddWorkbook() {
  // Nothing is added when the sheet count is out of range.
  if (sheetsInNewWorkbook < 1 || sheetsInNewWorkbook > kMaxSheets) return nullptr;
  workbooks_.push_back(std::make_unique<Workbook>(sheetsInNewWorkbook));
  return workbooks_.back().get();
}

Workbook* SpreadsheetApp::ActiveWorkbook() { return workbooks_.empty() ? nullptr : workbooks_.back().get(); }

void SpreadsheetApp::CloseFirstWorkbook() {
  if (!workbooks_.empty()) workbooks_.erase(workbooks_.begin());
}

void SpreadsheetApp::Quit() { workbooks_.clear(); }

bool SpreadsheetApp::StreamActiveWorkbook() {
  Workbook* active = ActiveWorkbook();
  // A workbook that is already streaming is not started again.
  if (!streamRows || !active || active->Streaming()) return false;
  const QString path = NewTemporaryFile(QStringLiteral("varnel-workbook-XXXXXX.xlsx"));
  return !path.isEmpty() && active->StreamRowsTo(path);
}

SpreadsheetApp::HandOver SpreadsheetApp::HandToUser() {
  HandOver result;
  Workbook* active = ActiveWorkbook();
  if (!active) return result;
  const QString path = NewTemporaryFile(QStringLiteral("Varnel live log XXXXXX.xlsx"));
  bool written = false;
  if (!path.isEmpty() && active->Streaming()) {
    const QString staged = active->StreamPath();
    // A rename moves the finished stream file in one step. If it fails, for example across file
    // systems, the placeholder NewTemporaryFile made is removed first, because QFile::copy will
    // not overwrite an existing file.
    written = active->FinishStream() && (::rename(QFile::encodeName(staged).constData(),
                                                  QFile::encodeName(path).constData()) == 0 ||
                                         (QFile::remove(path) && QFile::copy(staged, path)));
    // The staged name is removed in every case: after a rename it no longer exists, and after a
    // copy the original is left.
    QFile::remove(staged);
  } else if (!path.isEmpty()) {
    written = WriteXlsxFile(*active, path);
  }
  if (written) {
    result.path = path;
    result.opened = Shell::Open(result.path);
  } else if (!path.isEmpty()) {
    QFile::remove(path);
  }
  // The active workbook is closed even when nothing was written, and its rows are dropped.
  workbooks_.pop_back();
  return result;
}

namespace Spreadsheet {

SpreadsheetRef Start() { return launcher() ? launcher()() : std::make_shared<SpreadsheetApp>(); }

void SetLauncher(std::function<SpreadsheetRef()> l) { launcher() = std::move(l); }

}  // namespace Spreadsheet
