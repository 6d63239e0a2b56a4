/*
 * Builds the live log's text lines and workbook cells from the display form. Logged decides which
 * slots appear; Cells walks rows in order and each row's slots by column, adding one empty cell
 * after every row, so the workbook header and record rows line up cell for cell. The text header
 * is assembled by hand in the same column layout, and every value passes through LoggedValue.
 */
#include "live/LiveLogFormat.h"

#include <QLocale>

#include "base/Conversions.h"
#include "live/LiveDisplay.h"

namespace {

constexpr int16_t kLoggedDecimals = 4;
const QString kTab = QStringLiteral("\t");

// Only kNoSlot is excluded; MarkUsedSlots sets every slot it does not use to kNoSlot.
bool Logged(const LiveDisplayForm& form, int slot) { return form.quantity[slot] != kNoSlot; }

int LoggedInRow(const LiveDisplayForm& form, int row) {
  int n = 0;
  for (int c = 0; c < kSlotsPerRow; ++c) n += Logged(form, row * kSlotsPerRow + c) ? 1 : 0;
  return n;
}

QString QuantityAndUnits(const LiveDisplayForm& form, int slot) {
  return form.quantity[slot] + QStringLiteral(" (") + form.units[slot] + QStringLiteral(")");
}

// The cells of one line: the first column's text, then per row its slots'
// texts and one empty column.
template <class SlotText>
QStringList Cells(const LiveDisplayForm& form, const QString& first, SlotText text) {
  QStringList cells{first};
  for (int row = 0; row < kLiveRows; ++row) {
    for (int c = 0; c < kSlotsPerRow; ++c) {
      const int s = row * kSlotsPerRow + c;
      if (Logged(form, s)) cells << text(s);
    }
    cells << QString();
  }
  return cells;
}

}  // namespace

QString LoggedValue(const QString& caption) {
  // Only numeric text is reformatted; any other caption goes into the record unchanged.
  return IsLocalNumeric(caption) ? FormatNumberByCode(QVariant(caption), kLoggedDecimals) : caption;
}

QString LogTimeText(const QTime& time) { return time.toString(QStringLiteral("HH:mm:ss")); }

QString LogStartedText(const QDateTime& now, float interval) {
  // The date follows the system locale's short format, while the time is always 24-hour.
  const QString when = QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' + LogTimeText(now.time());
  return QStringLiteral("Log started ") + when + QStringLiteral(". Logging frequency requested: ") +
         QString::number(static_cast<double>(interval)) + QStringLiteral(" secs.");
}

QStringList TextLogHeader(const LiveDisplayForm& form, const QString& startedText) {
  QString slaves = QStringLiteral("Log time") + kTab;
  for (int row = 0; row < kLiveRows; ++row) {
    const int n = LoggedInRow(form, row);
    // A row with n logged slots gets n + 1 tabs, one per value column and one for the row's empty
    // column. With 2 values this gives "Slave 5" and three tabs. A row with none adds nothing.
    if (n > 0) slaves += QStringLiteral("Slave ") + form.slave[row] + kTab.repeated(n + 1);
  }
  QString quantities;
  for (int row = 0; row < kLiveRows; ++row) {
    // The first row's leading tab puts the quantities under the values rather than under "Log
    // time"; each later row's tab stands for the previous row's empty column.
    quantities += kTab;
    for (int c = 0; c < kSlotsPerRow; ++c) {
      const int s = row * kSlotsPerRow + c;
      if (Logged(form, s)) quantities += QuantityAndUnits(form, s) + kTab;
    }
  }
  // Eight lines: two blank, the start text, blank, the slave line, blank, the quantity line,
  // blank.
  return {QString(), QString(), startedText, QString(), slaves, QString(), quantities, QString()};
}

// Example with three rows and two logged values on row 0: the cells are the time, 1.5, 2 and three
// empty ones, so the line ends in four tabs.
QString TextLogRecord(const LiveDisplayForm& form, const QString& timeText) {
  // Every cell but the last is followed by a TAB; so is the last row's empty column.
  return Cells(form, timeText, [&](int s) { return LoggedValue(form.value[s]); }).join(kTab) + kTab;
}

QStringList WorkbookHeaderRow(const LiveDisplayForm& form) {
  return Cells(form, QStringLiteral("Log time"), [&](int s) {
    return QStringLiteral("Slave ") + form.slave[RowOfSlot(s)] + QStringLiteral(": ") + QuantityAndUnits(form, s);
  });
}

QStringList WorkbookRecordRow(const LiveDisplayForm& form, const QString& timeText) {
  return Cells(form, timeText, [&](int s) { return LoggedValue(form.value[s]); });
}
