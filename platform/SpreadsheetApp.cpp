#include "platform/SpreadsheetApp.h"

#include <QDir>
#include <QTemporaryFile>

#include "platform/Shell.h"
#include "platform/XlsxFile.h"

namespace {
constexpr int kMaxSheets = 255;

std::function<SpreadsheetRef()>& launcher() {
  static std::function<SpreadsheetRef()> current;
  return current;
}
}  // namespace

Workbook* SpreadsheetApp::AddWorkbook() {
  if (sheetsInNewWorkbook < 1 || sheetsInNewWorkbook > kMaxSheets) return nullptr;
  workbooks_.push_back(std::make_unique<Workbook>(sheetsInNewWorkbook));
  return workbooks_.back().get();
}

Workbook* SpreadsheetApp::ActiveWorkbook() { return workbooks_.empty() ? nullptr : workbooks_.back().get(); }

void SpreadsheetApp::CloseFirstWorkbook() {
  if (!workbooks_.empty()) workbooks_.erase(workbooks_.begin());
}

void SpreadsheetApp::Quit() { workbooks_.clear(); }

SpreadsheetApp::HandOver SpreadsheetApp::HandToUser() {
  HandOver result;
  Workbook* active = ActiveWorkbook();
  if (!active) return result;
  // A name of the user's own in the shared temporary folder, kept after the
  // program ends: the user's program reads it and the user saves it elsewhere.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("Varnel live log XXXXXX.xlsx")));
  file.setAutoRemove(false);
  if (file.open()) {
    file.close();
    if (WriteXlsxFile(*active, file.fileName())) {
      result.path = file.fileName();
      result.opened = Shell::Open(result.path);
    } else {
      file.remove();
    }
  }
  workbooks_.pop_back();
  return result;
}

namespace Spreadsheet {

SpreadsheetRef Start() { return launcher() ? launcher()() : std::make_shared<SpreadsheetApp>(); }

void SetLauncher(std::function<SpreadsheetRef()> l) { launcher() = std::move(l); }

}  // namespace Spreadsheet
