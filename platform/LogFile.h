#pragma once
// Opening a log that lines are added to as they happen, so it cannot be
// written whole by rename: only a regular file is opened, never through a
// symbolic link planted under its name, and never a FIFO or a device, which
// could block the program or swallow the lines.
#include <QString>

// A file descriptor open for appending, or -1 with the reason in *reason.
// emptied: the file is emptied first (only once it is known to be a regular file).
int OpenLogFile(const QString& path, bool emptied, QString* reason = nullptr);
