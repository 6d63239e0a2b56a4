#pragma once
// The health-check report: the run's samples and the results as the window
// shows them, put in front of the register dump that the user has just made.
#include <QString>
#include <QStringList>

#include "live/HealthCheck.h"

// The report's lines, the dump's own lines not included. `dumpFirstLine`
// lends its "Date:" tail to the report's first line.
QStringList HealthCheckReport(const HealthCheck::View& results, const HealthCheck::Series& series,
                              const QString& dumpFirstLine);

// Writes the report and then the dump's lines (the first without its "Date:"
// tail) as the new content of the dump file. The new file is written beside
// the dump and replaces it in one step, so on any failure the dump stays as
// it was and one "File Error" box says so. False when nothing was written.
bool PrependHealthCheckReport(const QString& dumpFile, const HealthCheck::View& results,
                              const HealthCheck::Series& series);
