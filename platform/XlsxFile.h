#pragma once
// Writes a workbook as an Office Open XML spreadsheet (.xlsx) file.
#include <QString>

class Workbook;

// Numbers and texts as they are, times with the format "hh:mm:ss". False when
// the file cannot be written; a file that exists is replaced.
bool WriteXlsxFile(const Workbook& workbook, const QString& path);
