#pragma once
// The live log's layouts: the text file's header lines and records
// (TAB-separated) and the workbook's header cells and records. Each takes
// the slots whose quantity caption is not " ", device rows in order 0, 1, 2
// and a row's slots in the order of their columns; each row's values are
// followed by one empty column.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct LiveDisplayForm;

// What a record holds for a value label: a number in the locale's notation
// written with at most four decimals, any other caption as it is.
QString LoggedValue(const QString& caption);

// The time of day as records show it ("14:05:09").
QString LogTimeText(const QTime& time);

// "Log started <date and time>. Logging frequency requested: 5 secs."
QString LogStartedText(const QDateTime& now, float interval);

// Lines 1 to 8 of the text file, without line ends.
QStringList TextLogHeader(const LiveDisplayForm& form, const QString& startedText);

// One record line, without its line end.
QString TextLogRecord(const LiveDisplayForm& form, const QString& timeText);

// One row of workbook cells from column A; an empty text is a column left
// empty. The header row: "Log time", then "Slave <address>: <quantity>
// (<units>)" above each value.
QStringList WorkbookHeaderRow(const LiveDisplayForm& form);
QStringList WorkbookRecordRow(const LiveDisplayForm& form, const QString& timeText);
