#include "support/UnitMaps.h"

#include "base/Services.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "support/InstrumentSim.h"

UnitMap DatabaseMapOf(int32_t unitType) {
  UnitMap map{std::vector<bool>(CDatabase::kRegisterCount, false), std::vector<uint8_t>(CDatabase::kRegisterCount, 0)};
  const ConnectedUnit::TypeProbe probe(gConnectedUnit(), unitType);
  gDatabase().GetRegisterMapDetails(map.registers, map.dataTypes);
  return map;
}

void GiveTypeGaps(InstrumentSim& sim, uint8_t address, int32_t unitType) {
  const UnitMap map = DatabaseMapOf(unitType);
  for (int r = 0; r < InstrumentSim::kRegisters; ++r)
    if (!map.registers[static_cast<size_t>(r)]) sim.SetSupported(address, r, false);
}
