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

  // A new workbook, which becomes the active one; nullptr when the number of
  // sheets is outside 1 to 255.
  Workbook* AddWorkbook();
  // The workbook opened last and still open; nullptr when none is.
  Workbook* ActiveWorkbook();
  // Closes the first open workbook, unsaved.
  void CloseFirstWorkbook();
  // Closes every workbook, unsaved.
  void Quit();

  struct HandOver {
    QString path;         // the file written; empty when none could be
    bool opened = false;  // a program took it
  };
  // Writes the active workbook to a new file in the temporary folder, asks
  // the desktop to open it and closes it here: the user's program holds it
  // from then on. Without an active workbook nothing happens.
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
