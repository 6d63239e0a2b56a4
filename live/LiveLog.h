#pragma once
// The live log's text file: one for the program, open from the start of a
// logging run to its end. Only a regular file is opened, never through a
// symbolic link (LogFile.h).
#include <QByteArray>
#include <QString>

// Opens the log file, emptied or (append) kept with new lines added at its
// end. False when it cannot be opened; the log keeps its name all the same,
// so that it can be opened again later (ReopenLiveLog).
bool OpenLiveLog(const QString& file, bool append);
// Ends the log: the file is closed and its name forgotten.
void CloseLiveLog();
bool LiveLogOpen();
// A log runs: opened and not closed since, whether or not its file is open now.
bool LiveLogRunning();
// Closes the file, if open, and opens the log's file again for appending.
bool ReopenLiveLog();
// Closes the file but keeps the log's name (a write failed).
void SuspendLiveLog();

// The open log is still the file under its name: false when the file was
// deleted, or another file or a link now stands under the name (the lines
// written would go nowhere the user can see). True when no log is open.
bool LiveLogInPlace();
// The name the running log was opened under; "" when none runs.
QString LiveLogPath();

struct LiveLogWrite {
  enum class Result { Written, NotOpen, DiskFull, Failed };
  Result result;
  QString description;  // the system's reason when it failed
};
// Writes the bytes straight to the file, so a full disk shows at the record
// that meets it.
LiveLogWrite WriteLiveLog(const QByteArray& bytes);
// Closes the file; the system's reason when closing failed, else empty.
QString CloseLiveLogReporting();
