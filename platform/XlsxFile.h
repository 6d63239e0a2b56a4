#pragma once
// Writes a workbook as an Office Open XML spreadsheet (.xlsx) file: whole,
// or row by row as it is filled.
#include <QString>
#include <cstdint>
#include <vector>

class Workbook;
struct WorkbookCell;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Numbers and texts as they are, times with the format "hh:mm:ss". False when
// the file cannot be written (or the workbook streams its rows to a file of
// its own); a file that exists is replaced.
bool WriteXlsxFile(const Workbook& workbook, const QString& path);

// The file of a workbook that streams its rows (Workbook::StreamRowsTo), in
// libxlsxwriter's constant-memory mode: each row is written out once the next
// one starts, so only one row a sheet is held. The sheets are added under
// their names of the moment the first row goes out. The file is complete once
// Finish has run; until then it is an empty file, removed if the stream ends
// without finishing.
class XlsxRowStream {
 public:
  XlsxRowStream(const Workbook& book, QString path);
  ~XlsxRowStream();
  XlsxRowStream(const XlsxRowStream&) = delete;
  XlsxRowStream& operator=(const XlsxRowStream&) = delete;

  const QString& Path() const { return path_; }
  bool Started() const { return file_ != nullptr; }
  // Rows of a sheet in rising order; false when the row was not written.
  bool WriteRow(int sheet, int32_t row, const std::vector<WorkbookCell>& cells);
  // Completes the file; false when it could not be written whole.
  bool Finish();

 private:
  bool Start();

  const Workbook& book_;
  QString path_;
  lxw_workbook* file_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;
  lxw_format* timeFormat_ = nullptr;
  bool ok_ = true;
  bool finished_ = false;
};
