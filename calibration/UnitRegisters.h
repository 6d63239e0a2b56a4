#pragma once
// The connected unit as the calibration routines reach it: register reads and
// writes through the register database, which registers it supports, and the
// selected slave address. Tests install a unit of their own that records
// every access.
#include <QVariant>
#include <cstdint>

class UnitRegisters {
 public:
  virtual ~UnitRegisters() = default;
  // CDatabase::GetValue: null when the read fails. bPastPool asks the unit
  // itself, also for a register that a live window keeps in the register
  // pool: what a value is right after a write or a measurement.
  virtual QVariant GetValue(int16_t iModbusReg, bool bPastPool = false);
  // CDatabase::SetValue: False when the write fails or is refused.
  virtual bool SetValue(int16_t iModbusReg, const QVariant& varValue);
  // CDatabase::IsSupportedRegister: the register applies to the unit and its
  // software version.
  virtual bool IsSupportedRegister(int16_t iModbusReg);
  // GetSelectedSlaveAddress: below 1 when no port is open or no valid address
  // is selected; its message boxes show unless gAbortRequested is set.
  virtual int16_t SelectedSlaveAddress();
};

namespace Calibration {

UnitRegisters& Unit();
// nullptr restores the register database. The caller keeps ownership.
void SetUnit(UnitRegisters* unit);

// The register of the time period the unit's calculations use: time period B
// (287) on a unit that has two, else its only one (261).
int16_t TimePeriodRegister();

// GetSelectedSlaveAddress with gAbortRequested set around it, so that it
// shows no message box; also clears a stop request that was pending.
int16_t QuietSlaveAddress();

}  // namespace Calibration
