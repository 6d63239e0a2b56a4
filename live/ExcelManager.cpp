/*
 * Carries out the spreadsheet operations on a SpreadsheetRef: finding the current sheet through
 * the active workbook and iCurrentSheet, reading and writing a cell addressed by column letters
 * plus row number, walking down a column or across a row to its first empty cell, and naming the
 * next column. Every read and write goes through CurrentSheet, so an empty reference, a missing
 * workbook or a missing sheet gives "" or false. Because a failed read also gives "", which counts
 * as empty, a walk on a bad reference stops at its first cell.
 */
#include "live/ExcelManager.h"

#include <QTime>

#include "live/SpreadsheetEntry.h"
#include "platform/XlsxFile.h"

namespace {

// Find type 2 asks for the first empty cell; any other type asks for the last filled one.
constexpr int16_t kFindEmpty = 2;

// A cell holding "" text counts as empty, like an invalid or null value.
bool IsEmpty(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

QVariant CellValue(const WorkbookCell& cell) {
  switch (cell.kind) {
    case WorkbookCell::Kind::Number:
      return cell.number;
    case WorkbookCell::Kind::Text:
      return cell.text;
    case WorkbookCell::Kind::Time:
      // A time is stored as a fraction of a day: 0.5 gives 43,200,000 ms, 12:00; the 0.5 added
      // rounds to the nearest millisecond.
      return QTime::fromMSecsSinceStartOfDay(static_cast<int>(cell.number * 24 * 60 * 60 * 1000 + 0.5));
    case WorkbookCell::Kind::Empty:
      break;
  }
  return QString();
}

// The successor of an all-letter name, counting A to Z, AA to ZZ, AAA on.
QString NextLetters(QString name) {
  // Works from the right: a letter below Z is raised and ends the walk, a Z becomes A and carries
  // left, so "AZZ" gives "BAA" and "ZZ" gives "AAA" through the prefix.
  for (qsizetype i = name.size() - 1; i >= 0; --i) {
    if (name[i] != u'Z') {
      name[i] = QChar(name[i].unicode() + 1);
      return name;
    }
    name[i] = u'A';
  }
  return QStringLiteral("A") + name;
}

bool AllCapitals(const QString& name) {
  for (const QChar c : name)
    if (c < u'A' || c > u'Z') return false;
  // An empty name has no successor.
  return !name.isEmpty();
}

}  // namespace

ExcelManager& gExcelManager() {
  // Function-local static, made on the first call.
  static ExcelManager manager;
  return manager;
}

Worksheet* ExcelManager::CurrentSheet(const ExcelApp& hExcel) const {
  if (!hExcel) return nullptr;
  Workbook* book = hExcel->ActiveWorkbook();
  return book ? book->Sheet(iCurrentSheet) : nullptr;
}

ExcelApp ExcelManager::OpenWorkbook(const QString&, bool) { return {}; }

void ExcelManager::CloseWorkbook(ExcelApp& rhExcel) {
  if (!rhExcel) return;
  // The workbook is closed before quitting, and the reference is reset so later calls with it do
  // nothing.
  rhExcel->CloseFirstWorkbook();
  rhExcel->Quit();
  rhExcel.reset();
}

int32_t ExcelManager::FindRow(const ExcelApp& hExcel, int16_t iFindType, int32_t iStartRowNum,
                              const QString& strKeyColumnName) {
  int32_t row = iStartRowNum;
  while (row < kWorkbookRows && !IsEmpty(ReadCellValue(hExcel, row, strKeyColumnName))) ++row;
  if (iFindType == kFindEmpty) return row;
  return row == iStartRowNum ? -1 : row - 1;
}

QString ExcelManager::FindRowByName(const ExcelApp& hExcel, const QString& strNameToMatch, int32_t iStartRowNum,
                                    const QString& strKeyColumnName) {
  // A start row below 1 or above kWorkbookRows skips the loop and gives "-1".
  for (int32_t row = iStartRowNum; row >= 1 && row <= kWorkbookRows; ++row) {
    const QVariant value = ReadCellValue(hExcel, row, strKeyColumnName);
    if (IsEmpty(value)) break;
    if (value.toString() == strNameToMatch) return QString::number(row);
  }
  return QStringLiteral("-1");
}

QVariant ExcelManager::ReadCellValue(const ExcelApp& hExcel, int32_t iRowNum, const QString& strColumn) {
  const Worksheet* sheet = CurrentSheet(hExcel);
  // The reference is column then row, such as "B7"; one that does not parse reads as "".
  const auto at = ParseCellReference(strColumn + QString::number(iRowNum));
  if (!sheet || !at) return QString();
  return CellValue(sheet->At(*at));
}

QString ExcelManager::FindColumn(const ExcelApp& hExcel, int16_t iFindType, const QString& strStartColName,
                                 int32_t iKeyRowNum) {
  QString previous;
  QString column = strStartColName;
  // Also stops when GetNextColumnName gives "". Starting at "A" with A and B filled, type 2 gives
  // "C" and type 1 gives "B".
  while (!column.isEmpty() && !IsEmpty(ReadCellValue(hExcel, iKeyRowNum, column))) {
    previous = column;
    column = GetNextColumnName(column);
  }
  return iFindType == kFindEmpty ? column : previous;
}

ExcelApp ExcelManager::CreateWorkbook(int16_t iNumPages) {
  ExcelApp app = Spreadsheet::Start();
  if (!app) return {};
  // Set before AddWorkbook, so the new workbook gets that many sheets.
  app->sheetsInNewWorkbook = iNumPages;
  if (!app->AddWorkbook()) {
    app->Quit();
    return {};
  }
  // Shown only once the workbook exists.
  app->visible = true;
  return app;
}

bool ExcelManager::SaveWorkbook(const ExcelApp& hExcel, const QString& strFilespec) {
  const Workbook* book = hExcel ? hExcel->ActiveWorkbook() : nullptr;
  return book && WriteXlsxFile(*book, strFilespec);
}

bool ExcelManager::WriteCellValue(const ExcelApp& hExcel, int32_t iRowNum, const QString& strColumn,
                                  const QVariant& varValue) {
  Worksheet* sheet = CurrentSheet(hExcel);
  const auto at = ParseCellReference(strColumn + QString::number(iRowNum));
  if (!sheet || !at) return false;
  // CellFromEntry decides the cell's kind from the value.
  return sheet->Set(*at, CellFromEntry(varValue));
}

QString ExcelManager::GetNextColumnName(const QString& name) {
  if (name.size() == 1) {
    const char16_t c = name[0].unicode();
    // Any character below 'Z' is simply raised by one; "Z" gives "AA".
    if (c < u'Z') return QString(QChar(c + 1));
    return c == u'Z' ? QStringLiteral("AA") : QString();
  }
  if (name.size() == 2 && !(name[0] == u'Z' && name[1] == u'Z')) {
    const QChar first = name[0];
    const QChar last = name[1];
    if (last < u'Z') return QString(first) + QChar(last.unicode() + 1);
    // A last letter Z carries into the first: "AZ" gives "BA".
    return QString(QChar(first.unicode() + 1)) + u'A';
  }
  // "ZZ" and longer names get a successor only when all capitals.
  return AllCapitals(name) ? NextLetters(name) : QString();
}

void ExcelManager::RenameSheet(const ExcelApp& hExcel, int16_t iSheetNum, const QString& strNewName) {
  if (Workbook* book = hExcel ? hExcel->ActiveWorkbook() : nullptr) book->RenameSheet(iSheetNum, strNewName);
}
