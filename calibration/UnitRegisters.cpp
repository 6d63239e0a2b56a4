/*
 * The default unit forwards each register access to the register database. Calibration routines
 * reach whichever unit is current through Unit(). SetUnit swaps that unit, and a null pointer
 * falls back to the database-backed instance.
 */
#include "calibration/UnitRegisters.h"

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/ConnectionSequence.h"

QVariant UnitRegisters::GetValue(int16_t iModbusReg, bool bPastPool) {
  return gDatabase().GetValue(iModbusReg, bPastPool);
}

bool UnitRegisters::SetValue(int16_t iModbusReg, const QVariant& varValue) {
  return gDatabase().SetValue(iModbusReg, varValue);
}

bool UnitRegisters::IsSupportedRegister(int16_t iModbusReg) { return gDatabase().IsSupportedRegister(iModbusReg); }

int16_t UnitRegisters::SelectedSlaveAddress() { return GetSelectedSlaveAddress(); }

namespace {
UnitRegisters& databaseUnit() {
  static UnitRegisters database;
  return database;
}
// The current pointer starts at the database unit, so Unit() never dereferences null.
UnitRegisters*& current() {
  static UnitRegisters* unit = &databaseUnit();
  return unit;
}
}  // namespace

namespace Calibration {

UnitRegisters& Unit() { return *current(); }

void SetUnit(UnitRegisters* unit) { current() = unit ? unit : &databaseUnit(); }

int16_t TimePeriodRegister() {
  constexpr int16_t kTimePeriodB = 287;  // a unit with two time periods
  constexpr int16_t kTimePeriod = 261;   // a unit with one
  return Unit().IsSupportedRegister(kTimePeriodB) ? kTimePeriodB : kTimePeriod;
}

int16_t QuietSlaveAddress() {
  // The flag silences the address query's message boxes and is reset to false afterwards, not to
  // what it held before.
  gAbortRequested = true;
  const int16_t address = Unit().SelectedSlaveAddress();
  gAbortRequested = false;
  return address;
}

}  // namespace Calibration
