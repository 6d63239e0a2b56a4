#pragma once
// The live log's text file and the logging step that ends each live pass.
#include <QString>

// Opens the log file, emptied or (append) kept with new lines added at its
// end. A file that cannot be opened leaves the display running without a log.
void OpenLiveLog(const QString& file, bool append);
void CloseLiveLog();
bool LiveLogOpen();

// The step that ends every pass: lets window events through and holds the
// pass until the whole second of the time of day changes, so the display
// refreshes at most once a second.
void LogLiveDisplaySample();
