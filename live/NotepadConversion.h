#pragma once
#include <QString>

// Rewrites a closed live log in fixed columns behind the wait window. On a
// failure the log keeps its content and one "File Error" box says so.
void ConvertLogToNotepadFormat(const QString& file);
