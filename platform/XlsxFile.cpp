#include "platform/XlsxFile.h"

#include <xlsxwriter.h>

#include "platform/Workbook.h"

bool WriteXlsxFile(const Workbook& workbook, const QString& path) {
  lxw_workbook* file = workbook_new(path.toLocal8Bit().constData());
  if (!file) return false;
  lxw_format* timeFormat = workbook_add_format(file);
  format_set_num_format(timeFormat, "hh:mm:ss");
  bool ok = true;
  for (int n = 1; n <= workbook.SheetCount(); ++n) {
    const Worksheet& sheet = *workbook.Sheet(n);
    lxw_worksheet* out = workbook_add_worksheet(file, sheet.Name().toUtf8().constData());
    if (!out) {
      ok = false;
      continue;
    }
    for (const auto& [row, cells] : sheet.Rows()) {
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
    }
  }
  return workbook_close(file) == LXW_NO_ERROR && ok;
}
