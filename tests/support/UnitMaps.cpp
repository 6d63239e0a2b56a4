/*
 * A type's map is read from gDatabase while the connected unit temporarily takes that type (and,
 * if given, that software version). RegistersAnswered widens the map to every register a value
 * occupies. GiveTypeGaps marks every register left outside it as unsupported in the simulator.
 */
#include "support/UnitMaps.h"

#include "base/Services.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"

UnitMap DatabaseMapOf(int32_t unitType, std::optional<int16_t> softwareVersion) {
  UnitMap map{std::vector<bool>(CDatabase::kRegisterCount, false), std::vector<uint8_t>(CDatabase::kRegisterCount, 0)};
  ConnectedUnit& unit = gConnectedUnit();
  const int16_t version = unit.SoftwareVersion();
  if (softwareVersion) unit.SetSoftwareVersion(*softwareVersion);
  {
    const ConnectedUnit::TypeProbe probe(unit, unitType);
    gDatabase().GetRegisterMapDetails(map.registers, map.dataTypes);
  }
  if (softwareVersion) unit.SetSoftwareVersion(version);
  return map;
}

std::vector<bool> RegistersAnswered(const UnitMap& map) {
  std::vector<bool> answered(map.registers.size(), false);
  for (size_t r = 0; r < map.registers.size(); ++r) {
    if (!map.registers[r]) continue;
    // A value that spans 3 registers at register 10 marks registers 10, 11 and 12 as answered; a
    // span running past the end is cut off at the last register.
    const auto span = static_cast<size_t>(CDatabase::RegistersPerValue(map.dataTypes[r]));
    for (size_t k = r; k < r + span && k < answered.size(); ++k) answered[k] = true;
  }
  return answered;
}

void GiveTypeGaps(InstrumentSim& sim, uint8_t address, const InstrumentSim::Identity& identity) {
  std::vector<bool> kept =
      RegistersAnswered(DatabaseMapOf(identity.unitType, SoftwareVersionFromText(identity.softwareVersion)));
  // Identity registers always answer, whatever the database says of the type.
  for (const int r : InstrumentSim::kIdentityRegisters) kept[static_cast<size_t>(r)] = true;
  for (int r = 0; r < InstrumentSim::kRegisters; ++r)
    if (!kept[static_cast<size_t>(r)]) sim.SetSupported(address, r, false);
}
