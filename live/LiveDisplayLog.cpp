// The live log: its text file and workbook, and the logging step that ends
// every pass with the gauges, the whole-second wait and the record due test.
#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <optional>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "live/ExcelManager.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "live/LiveLogFormat.h"
#include "live/LiveLogIntervals.h"
#include "live/OutputGauge.h"
#include "live/SlaveAddressScope.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "windows/LivePacing.h"

namespace {

constexpr int32_t kRecordsBetweenReopens = 11;
constexpr int16_t kErrDeviceIO = 57;
constexpr int16_t kErrFileAccess = 75;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray Line(const QString& text) { return text.toLatin1() + kLineEnd; }

// Shown without holding the display.
void ShowUnexpectedError(int16_t number, const QString& description) {
  Dialogs::Notice(QStringLiteral("Unexpected error occurred!\nError number %1:\n%2").arg(number).arg(description),
                  Msg::Exclamation, QStringLiteral("Error"));
}

QString NowTimeText() { return LogTimeText(Clock::Now().time()); }

constexpr int32_t kSecondsPerDay = 86400;

// The time of day `seconds` before `time`, across midnight too.
float SecondsOfDayBack(float time, int32_t seconds) {
  const float back = time - static_cast<float>(seconds);
  return back < 0 ? back + kSecondsPerDay : back;
}

// Whole seconds of the time of day from `time` to `to`, across midnight too.
int32_t WholeSecondsBetween(double time, double to) {
  const auto seconds = static_cast<int32_t>(std::floor(to)) - static_cast<int32_t>(std::floor(time));
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

// Whole seconds of the time of day from `time` to now.
int32_t WholeSecondsSince(double time) { return WholeSecondsBetween(time, Clock::Timer()); }

// Writes a row of cells from column A of the current sheet, an empty text
// leaving its column empty; the column after the last cell.
QString WriteCells(const QStringList& cells, int32_t row) {
  QString column = QStringLiteral("A");
  for (const QString& cell : cells) {
    if (!cell.isEmpty()) gExcelManager().WriteCellValue(gExcelLogSheet, row, column, cell);
    column = ExcelManager::GetNextColumnName(column);
  }
  return column;
}

}  // namespace

bool LiveDisplay::Yield() {
  const std::shared_ptr<bool> alive = alive_;
  Show();
  QCoreApplication::processEvents();
  return *alive;
}

QByteArray LiveDisplay::TextLogHeaderBytes() {
  QByteArray header;
  for (const QString& line : TextLogHeader(form, LogStartedText(Clock::Now(), gLogInterval))) header += Line(line);
  return header;
}

void LiveDisplay::OpenTextLog(const QString& file, bool append) {
  logFailureNamed_ = false;
  const bool opened = OpenLiveLog(file, append) && WriteLiveLog(TextLogHeaderBytes()).result == LiveLogWrite::Result::Written;
  gLogRecordDue = true;
  if (!opened) {
    // The display runs on; the log starts as soon as its file can be written.
    SuspendLiveLog();
    NameLogFailure(QStringLiteral("The log file ") + file +
                   QStringLiteral(" could not be opened. It is tried again at every record."));
  }
}

void LiveDisplay::NameLogFailure(const QString& text) {
  // Once for each failure: the next record written ends it.
  if (logFailureNamed_) return;
  logFailureNamed_ = true;
  // Shown without holding the display: the records go on meanwhile.
  Dialogs::Notice(text, Msg::Exclamation, QStringLiteral("Log File"));
}

bool LiveDisplay::RestartTextLog() {
  // Lines written into a deleted file are lost; a file put in its place is
  // added to, not emptied, as it may be the user's.
  const bool wasOpen = LiveLogOpen();
  const QString file = LiveLogPath();
  const bool reopened = ReopenLiveLog() && WriteLiveLog(TextLogHeaderBytes()).result == LiveLogWrite::Result::Written;
  if (!reopened) {
    SuspendLiveLog();
    NameLogFailure(wasOpen ? QStringLiteral("The log file ") + file +
                                 QStringLiteral(" was deleted or replaced while logging and could not be started "
                                                "again. It is tried again at every record.")
                           : QStringLiteral("The log file ") + file +
                                 QStringLiteral(" could not be written. It is tried again at every record."));
    return false;
  }
  if (wasOpen)
    NameLogFailure(QStringLiteral("The log file ") + file +
                   QStringLiteral(" was deleted or replaced while logging. It was started again with its header."));
  return true;
}

void LiveDisplay::CloseLog() {
  if (hooks.CloseLog)
    hooks.CloseLog();
  else
    CloseLiveLog();
}

void LiveDisplay::CreateWorkbookLog() {
  ExcelManager& excel = gExcelManager();
  gExcelLogSheet = excel.CreateWorkbook(2);
  gExcelLogRow = 1;
  gExcelLogColumn = QStringLiteral("A");
  gExcelLogFullReported = false;
  if (!gExcelLogSheet) return;
  // Rows go to the file as they are logged: a day's log would otherwise live in memory.
  gExcelLogSheet->StreamActiveWorkbook();
  excel.RenameSheet(gExcelLogSheet, 1, QStringLiteral("Log Header"));
  excel.RenameSheet(gExcelLogSheet, 2, QStringLiteral("Log Data"));
  excel.SetCurrentSheet(1);
  excel.WriteCellValue(gExcelLogSheet, 3, QStringLiteral("A"),
                       QStringLiteral("'") + LogStartedText(Clock::Now(), gLogInterval));
  excel.SetCurrentSheet(2);
  WriteCells(WorkbookHeaderRow(form), gExcelLogRow);
  gExcelLogRow = 2;
  gExcelLogColumn = QStringLiteral("A");
}

void LiveDisplay::HandOverWorkbook() {
  if (!gExcelLogSheet) return;  // no workbook was made: nothing to save
  const SpreadsheetApp::HandOver handed = gExcelLogSheet->HandToUser();
  const QString title = QStringLiteral("Excel Logging");
  if (handed.path.isEmpty()) {
    Dialogs::MsgBox(QStringLiteral("The logged Excel data could not be written to a file in the folder ") +
                        QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("."),
                    Msg::Exclamation, title);
  } else if (handed.opened) {
    // The program holds it under a temporary name: the user saves it where it belongs.
    Dialogs::MsgBox(QStringLiteral("The logged Excel data is in the file ") + handed.path +
                        QStringLiteral(", opened in the spreadsheet program.\n\n"
                                       "You should now save the logged Excel data as normal."),
                    Msg::Information, title);
  } else {
    Dialogs::MsgBox(QStringLiteral("No spreadsheet program opened the logged Excel data. It is saved in the file ") +
                        handed.path + QStringLiteral("."),
                    Msg::Information, title);
  }
}

int LiveDisplay::GaugeRow() const {
  const double k = Auxlib::IntlVal(form.selectAnalogue);
  return k < 1 || k > kLiveRows ? -1 : static_cast<int>(k) - 1;
}

void LiveDisplay::DrawGauges() {
  const int row = GaugeRow();
  if (row < 0) return;
  for (int i = 0; i < kGauges; ++i) {
    if (!form.gaugeVisible[i]) {
      form.alarmVisible[i] = false;
      continue;
    }
    const int16_t reg = gOutVariableRegister[row][i];
    QVariant value;
    if (reg >= 0) {
      // The outputs are those of the row's own device.
      SlaveAddressScope device(gLiveRowSlave[row]);
      value = gDatabase().GetValue(reg, row > 0);
    }
    // The pool keeps its last values when a refresh fails: they are not this pass's.
    if (row == 0 && reg >= 0 && !gDatabase().IsSimulationMode() && gCommsManager().PoolRefCount(reg) > 0 &&
        !gCommsManager().PoolReadValid())
      value = QVariant();
    // A value that could not be read shows no needle and no mark.
    const int16_t percent = OutputGaugeUnread(reg, value)
                                ? LiveDisplayForm::kNoNeedle
                                : OutputGaugePercent(reg, value, gOut4mAValue[row][i], gOut20mAValue[row][i]);
    if (!Yield()) return;
    form.gaugePercent[i] = percent;
    form.alarmVisible[i] = percent != LiveDisplayForm::kNoNeedle && GaugeOutOfRange(percent);
  }
  gaugeReadAhead_.reset();
}

void LiveDisplay::LogLiveDisplaySample() {
  const std::shared_ptr<bool> alive = alive_;
  // 1, 2. Window events, the gauges.
  if (!Yield()) return;
  DrawGauges();
  if (!*alive) return;

  // 3. The pass ends with the whole second: that of the previous pass, and
  // that in which this pass asked for its first value, so that its record
  // stands for the interval its values were read in.
  const float firstAsked = FirstAskedSecond();
  float second = WholeSecondNow();
  while (second == gLastTickTime || second == firstAsked) {
    second = WaitForWholeSecondOtherThan(second);
    if (!*alive) return;
  }
  gLastTickTime = second;
  // The values were read before the wait: a device that went meanwhile ends
  // the log instead of a record of them.
  if (EndedByLostDevice()) return;
  WriteDueRecords(firstAsked, second);
  lastValues_ = form.value;
  lastReadAt_ = readAt_;
}

float LiveDisplay::FirstAskedSecond() const {
  float first = -1;
  int32_t longest = -1;
  for (int s = 0; s < kLiveSlots; ++s) {
    if (!gLiveSlotUsed[s] || readAt_[s] < 0) continue;
    if (const int32_t back = WholeSecondsSince(readAt_[s]); back > longest) {
      longest = back;
      first = static_cast<float>(std::floor(readAt_[s]));
    }
  }
  return first;
}

void LiveDisplay::WriteDueRecords(float firstAsked, float second) {
  const std::shared_ptr<bool> alive = alive_;
  // 4. Record due? Tested at the point of the pass where records are written,
  // in the whole seconds the passes step by, so a pass that ends a few
  // milliseconds early or late still takes its second's record. Every count
  // is taken at the pass's whole second, not at the clock: a record written
  // as the next second begins stands for this one, and that next second's
  // record is left to the next pass.
  const int32_t sinceRecord = WholeSecondsBetween(gLastLogTime, second);
  if (sinceRecord >= gLogInterval) gLogRecordDue = true;

  // 5 to 7. The records, with the settings as they are now, one for every
  // interval that has ended since the last: the pass's own (that of the
  // interval it asked for its first value in) holds the values as the pass
  // set them. An interval the reads ran past (a reply wait of a unit that
  // does not answer), or one that ended before the pass began, holds what
  // was read in it and "<Exception>" for the rest.
  if (!gLogRecordDue) return;
  const LiveLogSettings log = Settings();
  const auto step = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(gLogInterval)));
  const std::vector<int32_t> due = DueRecordsBack(sinceRecord, step);
  const bool hole = sinceRecord / step > kMostOverrunIntervals + 1;
  const int32_t firstBack = firstAsked < 0 ? 0 : WholeSecondsBetween(firstAsked, second);
  if (log.logToFile || log.logToExcel) {
    gLogRecordDue = false;
    gLastLogTime = SecondsOfDayBack(second, due.back());
  }
  const bool started = logStarted_;
  logStarted_ = true;
  const QTime now = QTime::fromMSecsSinceStartOfDay(static_cast<int>(second) * 1000);
  for (const int32_t back : due) {
    const bool own = hole || firstAsked < 0 || ReadInInterval(firstBack, back, step);
    const bool beforePass = !own && back >= firstBack;
    // The first record of a log is its first pass's.
    if (beforePass && !started) continue;
    std::optional<LiveDisplayForm> interval;
    if (!own)
      interval = beforePass ? IntervalForm(lastValues_, lastReadAt_, back, step, second)
                            : IntervalForm(form.value, readAt_, back, step, second);
    const LiveDisplayForm& values = interval ? *interval : form;
    const QString time = LogTimeText(now.addSecs(-back));
    if (log.logToExcel) WriteWorkbookRecord(values, time);
    // Writing reopens the file now and then, which lets window events through.
    if (log.logToFile && !WriteTextRecord(values, time)) return;
    if (!*alive) return;
  }
}

LiveDisplayForm LiveDisplay::IntervalForm(const std::array<QString, kLiveSlots>& value,
                                          const std::array<double, kLiveSlots>& readAt, int32_t recordBack,
                                          int32_t step, float second) const {
  LiveDisplayForm values = form;
  for (int s = 0; s < kLiveSlots; ++s)
    values.value[s] = readAt[s] >= 0 && ReadInInterval(WholeSecondsBetween(readAt[s], second), recordBack, step)
                          ? value[s]
                          : kExceptionText;
  return values;
}

void LiveDisplay::WriteLogEnd(const QString& reason) {
  const LiveLogSettings log = Settings();
  const QString time = NowTimeText();
  if (log.logToExcel && gExcelLogRow <= kWorkbookRows) {
    WriteCells({time, reason}, gExcelLogRow);
    ++gExcelLogRow;
  }
  if (log.logToFile && LiveLogRunning() && (LiveLogOpen() || ReopenLiveLog()))
    WriteLiveLog(Line(time + QLatin1Char('\t') + reason));
}

void LiveDisplay::WriteWorkbookRecord(const LiveDisplayForm& values, const QString& time) {
  if (gExcelLogRow <= kWorkbookRows) {
    gExcelLogColumn = QStringLiteral("A");
    WriteCells(WorkbookRecordRow(values, time), gExcelLogRow);
    ++gExcelLogRow;
  } else if (gExcelLogSheet && !gExcelLogFullReported) {
    gExcelLogFullReported = true;
    Dialogs::MsgBox(QStringLiteral("The workbook has no more rows. Further records are not written to it."),
                    Msg::Information, QStringLiteral("Excel Logging"));
  }
  gExcelLogColumn = QStringLiteral("A");
}

bool LiveDisplay::WriteTextRecord(const LiveDisplayForm& values, const QString& time) {
  // Stop ended the log while the pass waited.
  if (!LiveLogRunning()) return false;
  if ((!LiveLogOpen() || !LiveLogInPlace()) && !RestartTextLog()) return false;
  const LiveLogWrite written = WriteLiveLog(Line(TextLogRecord(values, time)));
  switch (written.result) {
    case LiveLogWrite::Result::Written:
      logFailureNamed_ = false;
      break;
    case LiveLogWrite::Result::NotOpen:
      return false;
    case LiveLogWrite::Result::DiskFull:
      CloseLiveLog();
      Dialogs::MsgBox(QStringLiteral("The disk has no more room. The live display will stop."), Msg::Exclamation,
                      QStringLiteral("Out of disk space!"));
      gAbortRequested = true;
      return false;
    case LiveLogWrite::Result::Failed:
      // The next record opens the file again.
      SuspendLiveLog();
      if (!logFailureNamed_) ShowUnexpectedError(kErrDeviceIO, written.description);
      logFailureNamed_ = true;
      return false;
  }
  if (++gLogRecordsSinceReopen >= kRecordsBetweenReopens) {
    gLogRecordsSinceReopen = 0;
    ReopenTextLog();
  }
  return true;
}

void LiveDisplay::ReopenTextLog() {
  // Closing puts the records so far on disk; the set-up's file name of this
  // moment receives the next ones.
  const std::shared_ptr<bool> alive = alive_;
  if (const QString failed = CloseLiveLogReporting(); !failed.isEmpty()) ShowUnexpectedError(kErrDeviceIO, failed);
  if (!Yield()) return;
  const QString file = Settings().filename;
  if (!OpenLiveLog(file, true)) {
    // The log keeps the name: the next record tries it again.
    if (!logFailureNamed_) ShowUnexpectedError(kErrFileAccess, QStringLiteral("Path/File access error: ") + file);
    logFailureNamed_ = true;
  }
}
