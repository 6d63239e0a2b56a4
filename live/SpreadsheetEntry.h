#pragma once
// How the spreadsheet application takes a value assigned to a cell, as the
// live log relies on it.
#include <QVariant>

#include "platform/Workbook.h"

// A number stays a number and a time a time. A text starting with an
// apostrophe is text without it; a text the locale reads as a number (its
// decimal symbol, no thousands separator) is that number; a time of day
// ("14:05:09", "9:05") is a time; any other text is text, and the empty
// text or an empty value leaves the cell empty.
WorkbookCell CellFromEntry(const QVariant& value);
