// The live log: its text file and workbook, and the logging step that ends
// every pass with the gauges, the whole-second wait and the record due test.
#include <QCoreApplication>
#include <QDir>
#include <cmath>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "live/ExcelManager.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "live/LiveLogFormat.h"
#include "live/OutputGauge.h"
#include "live/SlaveAddressScope.h"
#include "platform/Auxlib.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "windows/LivePacing.h"

namespace {

constexpr int32_t kRecordsBetweenReopens = 11;
constexpr size_t kMostOverrunIntervals = 4;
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

float TimerNow() { return static_cast<float>(Clock::Timer()); }

constexpr int32_t kSecondsPerDay = 86400;

// Whole seconds of the time of day from `time` to now, across midnight too.
int32_t WholeSecondsSince(float time) {
  const auto seconds =
      static_cast<int32_t>(std::floor(Clock::Timer())) - static_cast<int32_t>(std::floor(time));
  return seconds < 0 ? seconds + kSecondsPerDay : seconds;
}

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

  // 3. The pass ends with the whole second.
  WaitForNextWholeSecond();
  if (!*alive) return;
  // The values were read before the wait: a device that went meanwhile ends
  // the log instead of a record of them.
  if (EndedByLostDevice()) return;

  // 4. Record due? Tested at the point of the pass where records are written,
  // in the whole seconds the passes step by, so a pass that ends a few
  // milliseconds early or late still takes its second's record.
  if (WholeSecondsSince(gLastLogTime) >= gLogInterval) gLogRecordDue = true;

  // 5 to 7. The records, with the settings as they are now. Reads that ran
  // past the end of an interval (a reply wait of a unit that does not answer)
  // give that interval its record too, with what they read.
  if (!gLogRecordDue) return;
  const LiveLogSettings log = Settings();
  const QTime now = Clock::Now().time();
  for (const int32_t back : OverrunIntervals()) {
    const QString time = LogTimeText(now.addSecs(-back));
    if (log.logToExcel) WriteWorkbookRecord(log, time);
    if (log.logToFile && !WriteTextRecord(time)) return;
  }
  if (log.logToExcel) WriteWorkbookRecord(log, LogTimeText(now));
  if (log.logToFile) WriteTextRecord(LogTimeText(now));
}

std::vector<int32_t> LiveDisplay::OverrunIntervals() const {
  // Records fall on whole seconds, at most one a second.
  const auto step = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(gLogInterval)));
  const int32_t sinceRecord = WholeSecondsSince(gLastLogTime);
  std::vector<int32_t> back;
  for (int32_t due = step; due < sinceRecord; due += step) back.push_back(sinceRecord - due);
  // The reply waits of the pool refresh and of a pass overrun a few intervals
  // at most; a longer hole (the clock was set, the program was held) is not
  // filled with values read after it.
  if (back.size() > kMostOverrunIntervals) back.clear();
  return back;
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

void LiveDisplay::WriteWorkbookRecord(const LiveLogSettings& log, const QString& time) {
  if (gExcelLogRow <= kWorkbookRows) {
    gExcelLogColumn = QStringLiteral("A");
    WriteCells(WorkbookRecordRow(form, time), gExcelLogRow);
    ++gExcelLogRow;
  } else if (gExcelLogSheet && !gExcelLogFullReported) {
    gExcelLogFullReported = true;
    Dialogs::MsgBox(QStringLiteral("The workbook has no more rows. Further records are not written to it."),
                    Msg::Information, QStringLiteral("Excel Logging"));
  }
  gExcelLogColumn = QStringLiteral("A");
  if (!log.logToFile) {
    gLogRecordDue = false;
    gLastLogTime = TimerNow();
  }
}

bool LiveDisplay::WriteTextRecord(const QString& time) {
  gLogRecordDue = false;
  gLastLogTime = TimerNow();
  // Stop ended the log while the pass waited.
  if (!LiveLogRunning()) return false;
  if ((!LiveLogOpen() || !LiveLogInPlace()) && !RestartTextLog()) return false;
  const LiveLogWrite written = WriteLiveLog(Line(TextLogRecord(form, time)));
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
