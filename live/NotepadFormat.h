#pragma once
// The fixed-column layout of a finished live log, for reading in a plain
// text editor: every TAB-ended field becomes a column 14 characters wide.
#include <QByteArray>
#include <QString>

constexpr int kNotepadColumnWidth = 14;

// One log line (without its line end) in fixed columns: a field followed by a
// TAB is padded with blanks to the column, or cut to 12 characters and "_ "
// when it is 14 or longer; the text after the last TAB is kept as it is.
QByteArray FixedColumnLine(const QByteArray& line);

// Rewrites the log file in fixed columns (CR LF line ends). The new file is
// written beside the log and takes its place only when complete, so on any
// failure the log is left as it was; false then.
bool RewriteLogInFixedColumns(const QString& file);
