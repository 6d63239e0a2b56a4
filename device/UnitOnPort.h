#pragma once
// How a message names a unit: its address, the port and the Linux device
// behind it, so that the user knows which cable to look at.
#include <QString>
#include <cstdint>

// "the unit at address 1 on COM1 (/dev/ttyUSB0)", on the port of the
// connected unit.
QString UnitOnPortText(uint8_t slave);
