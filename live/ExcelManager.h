#pragma once
// The live log's spreadsheet: starts the spreadsheet application, makes and
// names a workbook's sheets and writes cells. No operation shows a message:
// each reports failure only through its result, and an operation given an
// empty application reference does nothing.
#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/SpreadsheetApp.h"

// The application object: empty when the application did not start.
using ExcelApp = SpreadsheetRef;

class ExcelManager {
 public:
  ExcelManager() = default;

  // The application with the file opened; always empty here, since the
  // application reads no files, only writes them.
  ExcelApp OpenWorkbook(const QString& strFilespec, bool bReadOnly);
  // Closes the first open workbook unsaved, quits and clears the reference.
  void CloseWorkbook(ExcelApp& rhExcel);
  // Walks a column down from the start row to its first empty cell: find type
  // 2 gives that cell's row, 1 the row above it (-1 when the start row is empty).
  int32_t FindRow(const ExcelApp& hExcel, int16_t iFindType, int32_t iStartRowNum, const QString& strKeyColumnName);
  // The same walk: the row whose cell equals the name, as text; "-1" when an
  // empty cell comes first.
  QString FindRowByName(const ExcelApp& hExcel, const QString& strNameToMatch, int32_t iStartRowNum,
                        const QString& strKeyColumnName);
  // A cell of the current sheet of the active workbook: its number, text or
  // time; "" for an empty reference, an empty cell or a bad address.
  QVariant ReadCellValue(const ExcelApp& hExcel, int32_t iRowNum, const QString& strColumn);
  // Walks a row across from the start column: find type 2 gives the first
  // empty cell's column, 1 the column before it ("" when the first is empty).
  QString FindColumn(const ExcelApp& hExcel, int16_t iFindType, const QString& strStartColName, int32_t iKeyRowNum);
  // A visible application with a new workbook of that many sheets; empty when
  // the application does not start or the workbook cannot be made (the
  // application is then quit).
  ExcelApp CreateWorkbook(int16_t iNumPages);
  // Writes the active workbook to the file; True when it was written.
  bool SaveWorkbook(const ExcelApp& hExcel, const QString& strFilespec);
  // Assigns the value to the cell of the current sheet of the active
  // workbook, typed as the application types it; False when there is no
  // such workbook, sheet or cell.
  bool WriteCellValue(const ExcelApp& hExcel, int32_t iRowNum, const QString& strColumn, const QVariant& varValue);
  // The column after the one named: A gives B, Z gives AA, AZ gives BA, ZZ
  // gives AAA; a single character above "Z" gives "".
  static QString GetNextColumnName(const QString& strCurrentColumnName);
  // Names sheet `iSheetNum` of the active workbook; a name the application
  // refuses leaves it unchanged.
  void RenameSheet(const ExcelApp& hExcel, int16_t iSheetNum, const QString& strNewName);
  // The sheet, from 1, that reads and writes address (1 until changed).
  void SetCurrentSheet(int16_t iSheetNum) { iCurrentSheet = iSheetNum; }

 private:
  Worksheet* CurrentSheet(const ExcelApp& hExcel) const;

  int16_t iCurrentSheet = 1;
};

// The program's one instance, made on first use.
ExcelManager& gExcelManager();
