#pragma once
// A spreadsheet workbook held in memory: numbered worksheets with names and
// typed cells, addressed as the spreadsheet application addresses them
// ("C3" is column 3, row 3). The file format's limits hold: 1,048,576 rows,
// 16,384 columns (A to XFD), sheet names of 1 to 31 characters.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class XlsxRowStream;

constexpr int32_t kWorkbookRows = 1048576;
constexpr int32_t kWorkbookColumns = 16384;

struct WorkbookCell {
  enum class Kind : uint8_t { Empty, Number, Text, Time };
  Kind kind = Kind::Empty;
  double number = 0;  // a number, or a time as the fraction of a day
  QString text;

  static WorkbookCell Number(double value) { return {Kind::Number, value, {}}; }
  static WorkbookCell Text(QString text) { return {Kind::Text, 0, std::move(text)}; }
  static WorkbookCell Time(double dayFraction) { return {Kind::Time, dayFraction, {}}; }
};

struct CellPosition {
  int32_t row;     // from 1
  int32_t column;  // from 1
};

// The position a cell reference such as "C3" or "xfd1048576" names; nullopt
// for a reference outside the sheet or not of letters followed by digits.
std::optional<CellPosition> ParseCellReference(const QString& reference);

class Worksheet {
 public:
  explicit Worksheet(QString name) : name_(std::move(name)) {}

  const QString& Name() const { return name_; }
  void SetName(QString name) { name_ = std::move(name); }

  // An empty cell removes what the position held. False for a cell of a row
  // that has gone to the workbook's file (see Workbook::StreamRowsTo).
  bool Set(CellPosition at, WorkbookCell cell);
  // The cell at a position; an empty one when nothing was written there (or
  // its row has gone to the file).
  const WorkbookCell& At(CellPosition at) const;

  // The written rows in order, each its cells from column 1.
  const std::map<int32_t, std::vector<WorkbookCell>>& Rows() const { return rows_; }

 private:
  friend class Workbook;
  // Sends the rows held to the stream; false when it failed.
  bool Flush();

  QString name_;
  std::map<int32_t, std::vector<WorkbookCell>> rows_;
  XlsxRowStream* stream_ = nullptr;
  int number_ = 0;         // from 1, in the workbook
  int32_t sentThrough_ = 0;  // the last row that went to the file
};

class Workbook {
 public:
  // Sheets named "Sheet1", "Sheet2" and so on.
  explicit Workbook(int sheets);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // Sheet `number` from 1; nullptr outside the workbook.
  Worksheet* Sheet(int number);
  const Worksheet* Sheet(int number) const;
  // False, the name unchanged, for a name the application refuses: empty,
  // longer than 31 characters, holding : \ / ? * [ or ], starting or ending
  // with an apostrophe, or another sheet's name in any letter case.
  // Also false once rows go to the file under the sheets' names.
  bool RenameSheet(int number, const QString& name);

  // From now on each sheet's rows go to an .xlsx file at `path` as they are
  // written (libxlsxwriter's constant-memory mode): a row leaves memory for
  // the file as soon as a cell of a later row of its sheet is set, and its
  // cells can no longer be read or set. So a workbook filled row after row
  // for hours costs the memory of one row a sheet. The file is complete
  // once FinishStream has run; a streaming workbook destroyed before that
  // removes it. False when the workbook already streams.
  bool StreamRowsTo(const QString& path);
  bool Streaming() const { return stream_ != nullptr; }
  QString StreamPath() const;
  // Sends the rows still held and completes the file; false when it could
  // not be written whole.
  bool FinishStream();

 private:
  std::vector<Worksheet> sheets_;
  std::unique_ptr<XlsxRowStream> stream_;
};
