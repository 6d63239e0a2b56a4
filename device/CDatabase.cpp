/*
 * Keeps a table of Modbus register descriptions and per-register option lists, filled by
 * AddLocation and AddOption and read back through bounds-checked accessors. Each getter goes
 * through Location, OptionList or Option, which return null for registers outside the map. The
 * getters then fall back to defaults such as an empty description, text display, integer comms or
 * read-only. Support checks depend on the unit connected at the time of the query, because
 * CurrentAvailabilityMask and IsReadOnlyRegister read its type on every call.
 */
#include "device/CDatabase.h"

#include "base/Globals.h"
#include "device/ConnectedUnit.h"

uint8_t AvailabilityBitOfUnitType(int32_t unitType) {
  switch (unitType) {
    case kUnitLegacy: return UnitBit::Legacy;
    case kUnitTR21Standard: return UnitBit::Standard;
    case kUnitTR21MediumQ: return UnitBit::MediumQ;
    case kUnitTR21MediumHighQ: return UnitBit::MediumHighQ;
    case kUnitVS31Dynamic: return UnitBit::Dynamic;
    case kUnitVS31Lenvara: return UnitBit::Lenvara;
    case kUnitFQ11: return UnitBit::Fork;
    default: return UnitBit::Quellmont;  // kUnitVS31Quellmont, no unit identified, unknown codes
  }
}

// Only availability and option lists are reset, so a register's other fields keep their old values
// until AddLocation overwrites them; the function always returns true.
bool CDatabase::Init() {
  for (int r = 0; r < kRegisterCount; ++r) {
    Locations_[r].Availability = 0;
    // Count goes with the storage, so no list can claim entries it does not hold.
    OptionLists_[r] = RegisterOptionList{};
  }
  SetSimulationMode(false);
  bAOUT2PWMsValid_ = true;
  return true;
}

void CDatabase::AddLocation(int16_t iModbusReg, const QString& strDescription,
                            uint8_t byAvailability, uint8_t byCommsType, uint8_t byDisplayType,
                            uint8_t byUnitsType, uint8_t byRegProtection, bool bAlwaysReadOnly,
                            bool bDynamicReadOnly, const QVariant& varSimBaseValue,
                            const QVariant& varSimVariance, const QVariant& varRequiredSWIssue) {
  // Registers outside the map are dropped without any report.
  if (!InMap(iModbusReg)) return;
  RegisterLocation& loc = Locations_[iModbusReg];
  loc.Description = strDescription;
  loc.Availability = byAvailability;
  loc.CommsType = byCommsType;
  loc.DisplayType = byDisplayType;
  loc.UnitsType = byUnitsType;
  loc.RegProtection = byRegProtection;
  loc.AlwaysReadOnly = bAlwaysReadOnly;
  loc.DynamicReadOnly = bDynamicReadOnly;
  // Redefining a location also resets its current value to an int16 zero.
  loc.Value = QVariant::fromValue<int16_t>(0);
  loc.SimBaseValue = varSimBaseValue;
  loc.SimVariance = varSimVariance;
  // If no required software issue is given, 0 is stored.
  loc.RequiredSWIssue =
      varRequiredSWIssue.isValid() ? static_cast<int16_t>(varRequiredSWIssue.toInt()) : 0;
}

bool CDatabase::AddOption(int16_t iModbusReg, int32_t lValue, const QString& strDescription,
                          uint8_t byAvailability) {
  // An out-of-map register returns true and stores nothing; false is returned only when the list
  // has reached kMaxCount.
  if (!InMap(iModbusReg)) return true;
  RegisterOptionList& list = OptionLists_[iModbusReg];
  if (list.Count >= RegisterOptionList::kMaxCount) return false;
  // Storage grows in steps of 16 once Count reaches Capacity. After Init, the first add raises
  // Capacity from 0 to 16, and the 17th raises it to 32.
  if (list.Count == list.Capacity) {
    list.Capacity = static_cast<int16_t>(list.Capacity + 16);
    list.Options.resize(static_cast<size_t>(list.Capacity));
  }
  list.Options[static_cast<size_t>(list.Count)] = RegisterOption{lValue, strDescription, byAvailability};
  ++list.Count;
  return true;
}

const RegisterLocation* CDatabase::Location(int iModbusReg) const {
  return InMap(iModbusReg) ? &Locations_[iModbusReg] : nullptr;
}

const RegisterOptionList* CDatabase::OptionList(int iModbusReg) const {
  return InMap(iModbusReg) ? &OptionLists_[iModbusReg] : nullptr;
}

const RegisterOption* CDatabase::Option(int iModbusReg, int iOptionIndex) const {
  const RegisterOptionList* list = OptionList(iModbusReg);
  // The bound is Count, not Capacity, so slots that growth reserved but that were never filled are
  // never returned.
  if (!list || iOptionIndex < 0 || iOptionIndex >= list->Count) return nullptr;
  return &list->Options[static_cast<size_t>(iOptionIndex)];
}

QString CDatabase::GetRegisterDescription(int16_t iModbusReg) const {
  const RegisterLocation* loc = Location(iModbusReg);
  return loc ? loc->Description : QString();
}

uint8_t CDatabase::GetDisplayType(int16_t iModbusReg) const {
  const RegisterLocation* loc = Location(iModbusReg);
  return loc ? loc->DisplayType : kDisplayText;
}

uint8_t CDatabase::GetCommsType(int16_t iModbusReg) const {
  const RegisterLocation* loc = Location(iModbusReg);
  return loc ? loc->CommsType : kCommsInt;
}

uint8_t CDatabase::GetUnitsType(int16_t iModbusReg) const {
  const RegisterLocation* loc = Location(iModbusReg);
  // 255 is the units value reported for a register outside the map.
  return loc ? loc->UnitsType : 255;
}

bool CDatabase::IsReadOnlyRegister(int16_t iModbusReg) const {
  const RegisterLocation* loc = Location(iModbusReg);
  // A register outside the map is treated as read-only. DynamicReadOnly counts only while a VS31
  // Dynamic unit is connected.
  if (!loc) return true;
  return loc->AlwaysReadOnly || (gConnectedUnit().UnitType() == kUnitVS31Dynamic && loc->DynamicReadOnly);
}

bool CDatabase::IsSupportedOptionIndex(int16_t iModbusReg, int16_t iOptionIndex) const {
  const RegisterOption* option = Option(iModbusReg, iOptionIndex);
  return option && AppliesToCurrentUnit(option->Availability);
}

int16_t CDatabase::OptionIndexFromValue(int16_t iModbusReg, int32_t lOptionValue) const {
  const RegisterOptionList* list = OptionList(iModbusReg);
  if (!list) return -1;
  // The search runs from the last entry, so when two options share a value the later one's index
  // wins. The result is -1 if nothing matches.
  for (int i = list->Count - 1; i >= 0; --i)
    if (list->Options[static_cast<size_t>(i)].Value == lOptionValue) return static_cast<int16_t>(i);
  return -1;
}

int CDatabase::RegistersPerValue(uint8_t byCommsType) {
  switch (byCommsType) {
    // For the text comms types, the type code itself is returned as the register count; every
    // other type takes one register.
    case kCommsText8: case kCommsText12: case kCommsText16: case kCommsText24: return byCommsType;
    default: return 1;
  }
}

DefinedConstant CDatabase::DefinitionAt(int index) const {
  // An index out of range yields a default-constructed DefinedConstant instead of failing.
  if (index < 0 || index >= DefinitionCount_) return {};
  return {DefinitionNames_[static_cast<size_t>(index)], DefinitionValues_[static_cast<size_t>(index)]};
}

uint8_t CDatabase::CurrentAvailabilityMask() const { return AvailabilityBitOfUnitType(gConnectedUnit().UnitType()); }
