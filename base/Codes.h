#pragma once
// The codes the register database and the connected unit speak in: unit
// types (of the connected unit), comms types (how a value travels) and display types (how
// it is shown and read). The database file names the same codes UT_, CT_ and
// DT_.
#include <cstdint>

// Unit types of the connected device. kUnitNone: no unit could be addressed;
// kUnitLegacy: an LD41/42/43/44, which has no unit-type register.
constexpr int32_t kUnitNone = -999;
constexpr int32_t kUnitLegacy = -1;
constexpr int32_t kUnitTR21Standard = 0;
constexpr int32_t kUnitTR21MediumQ = 1;
constexpr int32_t kUnitTR21MediumHighQ = 2;
constexpr int32_t kUnitVS31Dynamic = 3;
constexpr int32_t kUnitVS31Lenvara = 4;
constexpr int32_t kUnitVS31Quellmont = 5;
constexpr int32_t kUnitFQ11 = 6;

// Comms types: a float, a 32-bit integer, or a text over 2, 3, 4 or 6
// registers of four characters each.
constexpr uint8_t kCommsFloat = 0;
constexpr uint8_t kCommsInt = 1;
constexpr uint8_t kCommsText8 = 2;
constexpr uint8_t kCommsText12 = 3;
constexpr uint8_t kCommsText16 = 4;
constexpr uint8_t kCommsText24 = 6;

// Display types. kDisplayDate holds day x 10000 + month x 100 + two-digit
// year; kDisplayDateBytes holds day x 65536 + month x 256 + two-digit year.
constexpr uint8_t kDisplayFloat = 0;
constexpr uint8_t kDisplayDecimal = 1;
constexpr uint8_t kDisplayHex = 2;
constexpr uint8_t kDisplayText = 3;
constexpr uint8_t kDisplayPacked = 4;
constexpr uint8_t kDisplayDate = 5;
constexpr uint8_t kDisplayDateBytes = 6;
constexpr uint8_t kDisplayOption = 7;
constexpr uint8_t kDisplayBits = 8;
