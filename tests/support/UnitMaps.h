#pragma once
// Each unit type's register map by the register database loaded in
// gDatabase: the registers the type has and their pool data types, as the
// connection hands them to the register pool for a unit of that type.
#include <array>
#include <cstdint>
#include <vector>

#include "base/Codes.h"

class InstrumentSim;

struct UnitMap {
  std::vector<bool> registers;
  std::vector<uint8_t> dataTypes;
};

inline constexpr std::array<int32_t, 8> kEveryUnitType{kUnitLegacy,       kUnitTR21Standard, kUnitTR21MediumQ,
                                                       kUnitTR21MediumHighQ, kUnitVS31Dynamic, kUnitVS31Lenvara,
                                                       kUnitVS31Quellmont, kUnitFQ11};

// The database's map for the type; the connected unit's type is left as it was.
UnitMap DatabaseMapOf(int32_t unitType);

// The simulated unit at `address` lacks what its type lacks by the database:
// a request for one of those registers gets exception 02. Called before
// InstrumentSim::SetIdentity, which gives back the identity registers the
// connection reads before it knows the type.
void GiveTypeGaps(InstrumentSim& sim, uint8_t address, int32_t unitType);
