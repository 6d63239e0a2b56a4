#pragma once
// Each unit type's register map by the register database loaded in
// gDatabase: the registers the type has and their pool data types, as the
// connection hands them to the register pool for a unit of that type.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/Codes.h"
#include "support/InstrumentSim.h"

struct UnitMap {
  std::vector<bool> registers;
  std::vector<uint8_t> dataTypes;
};

inline constexpr std::array<int32_t, 8> kEveryUnitType{kUnitLegacy,       kUnitTR21Standard, kUnitTR21MediumQ,
                                                       kUnitTR21MediumHighQ, kUnitVS31Dynamic, kUnitVS31Lenvara,
                                                       kUnitVS31Quellmont, kUnitFQ11};

// The database's map for the type, at the software version when one is given
// (100 times the version text's number, V1.08: 108) and else at the connected
// unit's; the connected unit's type and version are left as they were.
UnitMap DatabaseMapOf(int32_t unitType, std::optional<int16_t> softwareVersion = std::nullopt);

// The registers a unit with the map answers: those the map has, a text's
// over all its registers (the map has only the first).
std::vector<bool> RegistersAnswered(const UnitMap& map);

// The simulated unit at `address` lacks what a unit of the identity's type
// and software version lacks by the database, but for the identity
// registers: a request for one of those registers gets exception 02. Called
// before InstrumentSim::SetIdentity, which says whether the unit type
// register and the fallback marker answer.
void GiveTypeGaps(InstrumentSim& sim, uint8_t address, const InstrumentSim::Identity& identity);
