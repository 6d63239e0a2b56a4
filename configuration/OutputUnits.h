#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "configuration/FloatEntry.h"

// Units codes: a units register (3 line-density, 4 density, 5 temperature,
// 8 special-function, 421 viscosity units), or one of these.
constexpr int16_t kNoUnits = -1;
constexpr int16_t kKinematicViscosityUnits = -6;  // always "cSt"

// The units code of an output variable (the option value of register 10,
// 11, 12 or 184). Reads register 6 for the special function and 403 for the
// referred viscosity. -1 when no valid slave is selected (asked quietly;
// gAbortRequested is left False).
int16_t UnitsRegisterFromOutputVariable(int16_t code);

// What an output's units label and units list show for a units code, read
// from the device now: the caption ("(none)", "cSt" or the units register's
// option text), the list entries, and the option value whose text equals the
// caption (the last such, none when no text matches or for "(none)").
struct OutputUnitsChoice {
  QString caption;
  QStringList items;
  std::optional<int16_t> unitsValue;
};
OutputUnitsChoice OutputUnitsChoiceFor(int16_t unitsCode);

// What output `index` shows for its variable (option value `variableCode`),
// read now in this order: the units code (gOutputUnitsRegister), for 0 to 2
// the units label and list, then the output's range texts (registers 140 +
// 2 index and the next, or 186 and 185 for 3). None for an index outside 0 to 3.
struct OutputUnitsView {
  int16_t unitsRegister = kNoUnits;
  OutputUnitsChoice choice;  // outputs 0 to 2 only
  ShownNumber low;
  ShownNumber high;
};
std::optional<OutputUnitsView> ReadOutputUnitsView(int16_t index, int16_t variableCode);

// Brings output `index` up to date with its variable (gOutputVariableCode):
// for 0 to 2 the units label and list of the board configuration window; for
// every index gOutputUnitsRegister, and the output's range boxes re-read (the
// 4 mA and 20 mA boxes, or for 3 the alarm window's low and high boxes).
// Event suppression holds while it works and is put back as it was.
void RefreshOutputUnits(int16_t index);
