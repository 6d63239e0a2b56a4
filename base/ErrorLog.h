#pragma once
#include <QString>

// The error log "Varnel_ERROR.LOG" in the program directory: one CR LF line per
// message, opened and closed for each line so it is on disk at once.
// Never fails: a line that cannot be written is lost and the caller goes on.
void LogError(const QString& message, bool stamp = false);

// Empties the log at start-up; ignores failures.
void ClearErrorLog();

// The "[Timestamp = 0043200000]: " prefix for a time of day in seconds.
QString ErrorLogTimestamp(double secondsSinceMidnight);
