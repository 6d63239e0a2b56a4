/*
 * Writes a Workbook to an .xlsx file through libxlsxwriter, either all at once with WriteXlsxFile
 * or row by row with XlsxRowStream. Both paths share two helpers: WriteRowCells maps each cell
 * kind to a libxlsxwriter call, and AddTimeFormat registers the "hh:mm:ss" format once for each
 * file. XlsxRowStream opens its file lazily. Start runs on the first WriteRow or on Finish and
 * adds every sheet under its name at that moment. Finish closes the file, and a stream destroyed
 * before a successful Finish frees the file and deletes it.
 */
#include "platform/XlsxFile.h"

#include <xlsxwriter.h>

#include <QFile>

#include "platform/Workbook.h"

namespace {

lxw_format* AddTimeFormat(lxw_workbook* file) {
  lxw_format* format = workbook_add_format(file);
  format_set_num_format(format, "hh:mm:ss");
  return format;
}

// Converts the workbook's numbering from 1 to libxlsxwriter's from 0: cell index 2 of row 3 goes
// to (2, 2). Empty cells write nothing. A failing cell does not stop the rest of the row but makes
// the result false.
bool WriteRowCells(lxw_worksheet* out, int32_t row, const std::vector<WorkbookCell>& cells, lxw_format* timeFormat) {
  bool ok = true;
  for (size_t c = 0; c < cells.size(); ++c) {
    const WorkbookCell& cell = cells[c];
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto col = static_cast<lxw_col_t>(c);
    lxw_error error = LXW_NO_ERROR;
    switch (cell.kind) {
      case WorkbookCell::Kind::Empty:
        break;
      case WorkbookCell::Kind::Number:
        error = worksheet_write_number(out, r, col, cell.number, nullptr);
        break;
      case WorkbookCell::Kind::Time:
        error = worksheet_write_number(out, r, col, cell.number, timeFormat);
        break;
      case WorkbookCell::Kind::Text:
        error = worksheet_write_string(out, r, col, cell.text.toUtf8().constData(), nullptr);
        break;
    }
    ok = ok && error == LXW_NO_ERROR;
  }
  return ok;
}

}  // namespace

bool WriteXlsxFile(const Workbook& workbook, const QString& path) {
  // Rows of a streaming workbook may already have left memory, so a whole write from Rows() would
  // miss them.
  if (workbook.Streaming()) return false;
  lxw_workbook* file = workbook_new(path.toLocal8Bit().constData());
  if (!file) return false;
  lxw_format* timeFormat = AddTimeFormat(file);
  bool ok = true;
  for (int n = 1; n <= workbook.SheetCount(); ++n) {
    const Worksheet& sheet = *workbook.Sheet(n);
    lxw_worksheet* out = workbook_add_worksheet(file, sheet.Name().toUtf8().constData());
    if (!out) {
      ok = false;
      continue;
    }
    // The call comes before `&& ok` so later rows are still written after an earlier failure.
    for (const auto& [row, cells] : sheet.Rows()) ok = WriteRowCells(out, row, cells, timeFormat) && ok;
  }
  // The file is only written on close, so its result decides even when every cell succeeded.
  return workbook_close(file) == LXW_NO_ERROR && ok;
}

XlsxRowStream::XlsxRowStream(const Workbook& book, QString path) : book_(book), path_(std::move(path)) {}

XlsxRowStream::~XlsxRowStream() {
  // A finished stream's file is complete and kept. Otherwise any open file is dropped unwritten
  // and the path is removed.
  if (finished_) return;
  if (file_) lxw_workbook_free(file_);
  QFile::remove(path_);
}

bool XlsxRowStream::Start() {
  if (file_) return true;
  // Once finished or failed, the stream never opens a new file.
  if (finished_ || !ok_) return false;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  file_ = workbook_new_opt(path_.toLocal8Bit().constData(), &options);
  if (!file_) {
    ok_ = false;
    return false;
  }
  timeFormat_ = AddTimeFormat(file_);
  // Sheets are added in workbook order, so sheets_[n - 1] is sheet n; names are read now, and
  // later renames do not reach the file.
  for (int n = 1; n <= book_.SheetCount(); ++n) {
    sheets_.push_back(workbook_add_worksheet(file_, book_.Sheet(n)->Name().toUtf8().constData()));
    // A sheet libxlsxwriter refuses marks the whole stream failed.
    ok_ = ok_ && sheets_.back();
  }
  return ok_;
}

bool XlsxRowStream::WriteRow(int sheet, int32_t row, const std::vector<WorkbookCell>& cells) {
  // Starts the file on the first row; `sheet` counts from 1.
  if (!Start() || sheet < 1 || sheet > static_cast<int>(sheets_.size())) return false;
  const bool written = WriteRowCells(sheets_[static_cast<size_t>(sheet - 1)], row, cells, timeFormat_);
  ok_ = ok_ && written;
  return written;
}

bool XlsxRowStream::Finish() {
  if (finished_) return false;
  // Starting here gives a workbook that never wrote a row a complete file with its empty sheets.
  const bool started = Start();
  lxw_workbook* file = file_;
  // file_ is cleared before closing so the destructor never frees a closed file.
  file_ = nullptr;
  const bool closed = file && workbook_close(file) == LXW_NO_ERROR;
  // The file counts as finished only if it opened, closed and every row was written; otherwise the
  // destructor removes it.
  finished_ = closed && started && ok_;
  return finished_;
}
