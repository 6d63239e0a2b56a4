#pragma once
// What the live display offers for the connected unit: the quantities a slot
// can show and the units code of each.
#include <QString>
#include <cstdint>
#include <vector>

struct LiveQuantity {
  QString name;
  int16_t reg;  // -1 for "NO DISPLAY"
};

inline const QString kNoDisplay = QStringLiteral("NO DISPLAY");

// The quantity list, "NO DISPLAY" first, for the connected unit type.
std::vector<LiveQuantity> LiveQuantityList();

// The units code of a slot's register: a units register (0 or more) whose
// option text names the units, or a fixed units text (negative). Reads
// registers 6 and 403 from the device currently addressed.
int16_t UnitsRegisterForQuantity(int16_t reg);
