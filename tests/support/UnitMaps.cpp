#include "support/UnitMaps.h"

#include "base/Services.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"

UnitMap DatabaseMapOf(int32_t unitType) {
  UnitMap map{std::vector<bool>(CDatabase::kRegisterCount, false), std::vector<uint8_t>(CDatabase::kRegisterCount, 0)};
  const ConnectedUnit::TypeProbe probe(gConnectedUnit(), unitType);
  gDatabase().GetRegisterMapDetails(map.registers, map.dataTypes);
  return map;
}
