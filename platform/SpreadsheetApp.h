#pragma once
// The spreadsheet application the program fills workbooks in. It keeps its
// workbooks in memory; handing one to the user writes it as an .xlsx file
// and asks the desktop to open that in the user's spreadsheet program.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Workbook.h"

class SpreadsheetApp {
 public:
  // Sheets of each new workbook (the application's own default is 3).
  int sheetsInNewWorkbook = 3;
  bool visible = false;
  // Whether StreamActiveWorkbook lets workbooks stream their rows to a file.
  bool streamRows = true;

  // A new workbook, which becomes the active one; nullptr when the number of
  // sheets is outside 1 to 255.
  Workbook* AddWorkbook();
  // The workbook opened last and still open; nullptr when none is.
  Workbook* ActiveWorkbook();
  // Closes the first open workbook, unsaved.
  void CloseFirstWorkbook();
  // Closes every workbook, unsaved.
  void Quit();
  // From now on the active workbook's rows go to a file of its own in the
  // temporary folder as they are written (Workbook::StreamRowsTo): a workbook
  // filled for hours or days does not live in memory. False, the workbook
  // kept in memory, when there is no active workbook, rows are not to
  // stream, or no file can be made.
  bool StreamActiveWorkbook();

  struct HandOver {
    QString path;         // the file written; empty when none could be
    bool opened = false;  // a program took it
  };
  // Writes the active workbook to a new file in the temporary folder (a
  // streaming one completes its file and moves it there), asks the desktop
  // to open it and closes it here: the user's program holds it from then on.
  // Without an active workbook nothing happens.
  HandOver HandToUser();

 private:
  std::vector<std::unique_ptr<Workbook>> workbooks_;
};

// The application object; empty when the application did not start.
using SpreadsheetRef = std::shared_ptr<SpreadsheetApp>;

namespace Spreadsheet {

// Starts the application.
SpreadsheetRef Start();

// Tests start their own, or none (an empty launcher result); nullptr restores
// the built-in application.
void SetLauncher(std::function<SpreadsheetRef()> launcher);

}  // namespace Spreadsheet
