#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// Analogue outputs of the connected unit: 3 on a legacy unit; on the others
// 2 when register 11 is supported, else 1.
int AnalogueOutputCount();

// The live quantity an output carries, from the option value of its variable
// register (10, 11, 12): the register holding its live value, or -4, -12, -20
// for an output held at a fixed 4, 12 or 20 mA. None for option value 7 and
// any value outside the table.
struct OutputQuantity {
  int16_t code;
  QString name;
};
std::optional<OutputQuantity> LiveQuantityFromOutputVariable(double optionValue);

// Where a gauge points for an output held at a fixed current: 0, 50 and 100
// (per cent of its range) for the codes -4, -12 and -20; none for any other
// code.
std::optional<int16_t> FixedCurrentPercent(int16_t code);

// Fills table set `index` (0 to 2 the live display's rows, 3 the
// configuration windows) of the live output tables from the device the comms
// manager addresses: for each output of the unit its live quantity code and
// name, and its values at 4 mA and 20 mA. A value that reads empty (or does
// not fit single precision) leaves its element as it was. A stop request
// (gAbortRequested, left set) ends it after the output being read. Holds gBusy
// and the hourglass while it reads and clears both on return.
void ReadAnalogueOutputSetup(int16_t index);
