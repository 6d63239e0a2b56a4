#pragma once
// The live display's slot tables, shared by the window, its start and stop,
// the pass, the log and the graph. Slot s (0..11) belongs to device row s / 4
// and column s % 4; row 0 is the connected unit, rows 1 and 2 further devices
// on the same line. The registers and units codes of the slots are
// gLiveRegister and gLiveUnitsRegister (Globals.h).
#include <QString>
#include <array>
#include <cstdint>

#include "platform/SpreadsheetApp.h"

constexpr int kLiveSlots = 12;
constexpr int kLiveRows = 3;
constexpr int kSlotsPerRow = 4;

constexpr int RowOfSlot(int slot) { return slot / kSlotsPerRow; }

// The Modbus range of a device address; the live display refuses others
// rather than narrow them to a byte.
constexpr int kFirstSlaveAddress = 1;
constexpr int kLastSlaveAddress = 247;

// The slot takes part in the running display (set only by Start).
extern std::array<bool, kLiveSlots> gLiveSlotUsed;
// Slave address of each row, fixed by Start.
extern std::array<int16_t, kLiveRows> gLiveRowSlave;
// Used slots of each row, fixed by Start; the log header reads them.
extern std::array<int16_t, kLiveRows> gLiveRowSlotCount;
// The register each slot holds in the register pool (-1 for none): only the
// slots of the connected unit are pooled, since the pool refresh reads that
// unit alone. Released by OK and before a new Start.
extern std::array<int16_t, kLiveSlots> gLivePooledRegister;
// The slot plotted on the graph.
extern int16_t gGraphSlot;
// Seconds between log records, taken from the set-up window by Start.
extern float gLogInterval;
// The time of day at the last record (Start sets its whole seconds).
extern float gLastLogTime;

// The live log's state between passes. A record is due; text records
// since the file was last reopened (carried from one run to the next).
extern bool gLogRecordDue;
extern int32_t gLogRecordsSinceReopen;
// The spreadsheet application holding the log's workbook (empty when it did
// not start), the row of the next record and the column of the next cell.
extern SpreadsheetRef gExcelLogSheet;
extern int32_t gExcelLogRow;
extern QString gExcelLogColumn;
// The workbook's last row was reached and the user told.
extern bool gExcelLogFullReported;

// Back to the start values (process start; tests).
void ResetLiveSlots();
