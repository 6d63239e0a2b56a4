#pragma once
// The raw part of a register dump: the named register groups of an output
// list and the dump of every register. Each writes into the dump file that
// the text manager (gTextManager) holds open; every register line is read
// and formatted by its raw-line writer, so a register that does not apply to
// the connected unit leaves no line.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The seams of a running dump, given by its driver: one step of the progress
// bar (which lets pending window events run, so ABORT is served there) and
// the dump-cancel test. Either may be empty.
struct DumpProgress {
  std::function<void()> Step;
  std::function<bool()> Cancelled;
};

// A named block of the raw dump.
struct DumpGroup {
  QString entry;  // its name in the dump output list
  QString title;  // the title written into the dump
  void (*procedure)(const DumpProgress& progress);
};

// The eight groups in output-list order.
const std::vector<DumpGroup>& DumpGroups();

// The register list of a group, in the order written; empty for an unknown entry.
std::vector<int16_t> DumpGroupRegisters(const QString& strEntry);

// Runs the group of an output-list entry (its exact name); false, with
// nothing written, for any other text.
bool DumpGroupByEntry(const QString& strEntry, const DumpProgress& progress);

// Each writes its group block (title row, column heading, its register lines
// and a separator row) and takes one progress step. They do not test the
// cancel flag; the driver does after each entry.
void DumpKFactors(const DumpProgress& progress);
void DumpVFactors(const DumpProgress& progress);
void DumpRefDensityMatrix(const DumpProgress& progress);
void DumpRefDensityAPIDetails(const DumpProgress& progress);
void DumpRefViscosityASTMCurves(const DumpProgress& progress);
void DumpSpecialFunctionDetails(const DumpProgress& progress);
// After the block, the units lines of the variables of outputs 1 to 3.
void DumpAnalogDetails(const DumpProgress& progress);
// After the block, the units line of the special-range variable.
void DumpAlarmDetails(const DumpProgress& progress);

// The raw line of the units register of the quantity that an analogue-output
// (or special-range) variable register selects; nothing when the variable
// register is not supported or its code selects no quantity with units.
// False when the variable register is supported but gives no value: its
// group then ends without its remaining lines and its progress step.
bool DumpAOUTVariableUnits(int16_t iModbusReg);
bool DumpUserAlarmVariableUnits(int16_t iModbusReg);

// The raw heading (undated), the column heading and a raw line for every
// supported register 0 to 511 in ascending order, one progress step per
// register, written or not; register 62 only for a legacy unit or software
// 108 and later. Stops within one register when the cancel test is true,
// without the closing separator row.
void DumpAllRegisters(const DumpProgress& progress);
