#pragma once
// The records of the register map: one RegisterLocation and one
// RegisterOptionList per holding register, plus the named integers that the
// register database file defines for its own use.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// How a register is described by "database.vdb".
struct RegisterLocation {
  QString Description;
  uint8_t Availability = 0;  // unit-type bits; 0 = exists on no unit
  uint8_t CommsType = 0;     // wire format: 0 float, 1 int32, 2/3/4/6 text over that many registers
  uint8_t DisplayType = 0;   // 0 float .. 8 bit mask
  uint8_t UnitsType = 0;     // which register names the units; 255 none
  uint8_t RegProtection = 0; // kept from the file; the protection table decides writes
  bool AlwaysReadOnly = false;
  bool DynamicReadOnly = false;  // read-only on the dynamic viscometer (unit type 3)
  QVariant Value = QVariant::fromValue<int16_t>(0);  // last value read or written; null after a failed read
  QVariant SimBaseValue;
  QVariant SimVariance;  // the file's text, read as a number when used
  int16_t RequiredSWIssue = 0;  // minimum software version xyy; 0 = any
};

// One enumerated value of a register.
struct RegisterOption {
  int32_t Value = 0;
  QString Description;
  uint8_t Availability = 0;
};

// The options of one register, in the order they were added. Storage grows in
// steps of 16; Options.size() is always Capacity.
struct RegisterOptionList {
  // The largest count whose storage (a multiple of 16) a 16-bit capacity holds.
  static constexpr int16_t kMaxCount = 32752;
  int16_t Capacity = 0;
  int16_t Count = 0;
  std::vector<RegisterOption> Options;
};

// A named integer of the register database file.
struct DefinedConstant {
  QString Name;
  int16_t Value = 0;
};

// Availability bit of each unit type.
namespace UnitBit {
constexpr uint8_t Legacy = 1;        // unit type -1
constexpr uint8_t Standard = 2;      // 0
constexpr uint8_t MediumQ = 4;       // 1
constexpr uint8_t MediumHighQ = 8;   // 2
constexpr uint8_t Dynamic = 16;      // 3
constexpr uint8_t Lenvara = 32;      // 4
constexpr uint8_t Quellmont = 64;    // 5, no unit identified, any unknown code
constexpr uint8_t Fork = 128;        // 6
}  // namespace UnitBit

// The availability bit of a unit type code.
uint8_t AvailabilityBitOfUnitType(int32_t unitType);
