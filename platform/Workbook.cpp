/*
 * Holds workbook cells in sparse per-sheet maps from row number to a vector of cells, and parses
 * A1-style references. When a workbook streams, each sheet shares the workbook's XlsxRowStream and
 * sends its held rows once a later row is written, so rows that were sent cannot change.
 * FinishStream flushes every sheet, then completes the file.
 */
#include "platform/Workbook.h"

#include "platform/XlsxFile.h"

namespace {
constexpr int kMaxSheetName = 31;
constexpr int kLetters = 26;
}  // namespace

// Letters form a base-26 column with no zero digit: "AB" is 1*26+2 = 28. Both parts must be
// present and the row must not start with 0. Column and row are checked against kWorkbookColumns
// and kWorkbookRows as they are built, so neither can overflow.
std::optional<CellPosition> ParseCellReference(const QString& reference) {
  qsizetype i = 0;
  int64_t column = 0;
  // A letter outside Latin-1 ends the letter part and then fails as a digit; an accented Latin-1
  // letter fails the A to Z check.
  while (i < reference.size() && reference[i].isLetter() && reference[i].toLatin1() != 0) {
    const char c = static_cast<char>(reference[i].toUpper().toLatin1());
    if (c < 'A' || c > 'Z') return std::nullopt;
    column = column * kLetters + (c - 'A' + 1);
    if (column > kWorkbookColumns) return std::nullopt;
    ++i;
  }
  if (i == 0 || i == reference.size() || reference[i] == u'0') return std::nullopt;
  int64_t row = 0;
  for (; i < reference.size(); ++i) {
    if (reference[i] < u'0' || reference[i] > u'9') return std::nullopt;
    row = row * 10 + (reference[i].unicode() - u'0');
    if (row > kWorkbookRows) return std::nullopt;
  }
  return CellPosition{static_cast<int32_t>(row), static_cast<int32_t>(column)};
}

bool Worksheet::Set(CellPosition at, WorkbookCell cell) {
  if (stream_) {
    // Rows already sent cannot change, so such a write is refused.
    if (at.row <= sentThrough_) return false;
    // A later row: the rows held are complete.
    if (!rows_.empty() && at.row > rows_.rbegin()->first) Flush();
  }
  // Clearing a cell trims trailing empty cells and drops a row left empty, so no held row ends in
  // an empty cell.
  if (cell.kind == WorkbookCell::Kind::Empty) {
    auto row = rows_.find(at.row);
    if (row == rows_.end() || at.column > static_cast<int32_t>(row->second.size())) return true;
    row->second[at.column - 1] = {};
    while (!row->second.empty() && row->second.back().kind == WorkbookCell::Kind::Empty) row->second.pop_back();
    if (row->second.empty()) rows_.erase(row);
    return true;
  }
  std::vector<WorkbookCell>& cells = rows_[at.row];
  // Columns are 1-based; the row grows to reach the column, so setting column 3 of a new row makes
  // three cells, the first two default.
  if (static_cast<int32_t>(cells.size()) < at.column) cells.resize(at.column);
  cells[at.column - 1] = std::move(cell);
  return true;
}

bool Worksheet::Flush() {
  bool ok = true;
  for (const auto& [row, cells] : rows_) {
    // Every row is attempted even after a failure; ok reports whether all of them succeeded.
    ok = stream_->WriteRow(number_, row, cells) && ok;
    // The map runs in ascending order, so sentThrough_ ends as the highest row sent.
    sentThrough_ = row;
  }
  rows_.clear();
  return ok;
}

const WorkbookCell& Worksheet::At(CellPosition at) const {
  // Cells outside the held rows, including rows already streamed out, read as this static default
  // cell.
  static const WorkbookCell empty;
  const auto row = rows_.find(at.row);
  if (row == rows_.end() || at.column < 1 || at.column > static_cast<int32_t>(row->second.size())) return empty;
  return row->second[at.column - 1];
}

Workbook::Workbook(int sheets) {
  // Sheets are named Sheet1, Sheet2 and so on.
  for (int i = 1; i <= sheets; ++i) sheets_.emplace_back(QStringLiteral("Sheet%1").arg(i));
}

Workbook::~Workbook() = default;

bool Workbook::StreamRowsTo(const QString& path) {
  // A workbook streams to only one file.
  if (stream_) return false;
  stream_ = std::make_unique<XlsxRowStream>(*this, path);
  for (int n = 1; n <= SheetCount(); ++n) {
    Worksheet& sheet = sheets_[static_cast<size_t>(n - 1)];
    // Each sheet gets a non-owning pointer to the stream and its 1-based number for WriteRow.
    sheet.stream_ = stream_.get();
    sheet.number_ = n;
  }
  return true;
}

QString Workbook::StreamPath() const { return stream_ ? stream_->Path() : QString(); }

bool Workbook::FinishStream() {
  if (!stream_) return false;
  bool ok = true;
  for (Worksheet& sheet : sheets_) ok = sheet.Flush() && ok;
  return stream_->Finish() && ok;
}

Worksheet* Workbook::Sheet(int number) {
  return number >= 1 && number <= SheetCount() ? &sheets_[number - 1] : nullptr;
}

const Worksheet* Workbook::Sheet(int number) const {
  return number >= 1 && number <= SheetCount() ? &sheets_[number - 1] : nullptr;
}

bool Workbook::RenameSheet(int number, const QString& name) {
  Worksheet* sheet = Sheet(number);
  if (!sheet || name.isEmpty() || name.size() > kMaxSheetName) return false;
  // Names cannot change once the stream reports Started.
  if (stream_ && stream_->Started()) return false;
  if (name.startsWith(u'\'') || name.endsWith(u'\'')) return false;
  for (const QChar c : name)
    if (QStringLiteral(":\\/?*[]").contains(c)) return false;
  for (int other = 1; other <= SheetCount(); ++other)
    if (other != number && Sheet(other)->Name().compare(name, Qt::CaseInsensitive) == 0) return false;
  sheet->SetName(name);
  return true;
}
