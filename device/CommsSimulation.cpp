#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"

// What the comms manager asks of the register database in simulation mode.

bool CCommsManager::SimulationMode() const { return gDatabase().IsSimulationMode(); }

// The simulated value of a register as a 32-bit image; a register the
// simulated unit lacks reads as 0, so the probe and the PWM check go on.
int32_t CCommsManager::SimulatedRegister(int16_t iReg) {
  const std::optional<double> value = ToDouble(gDatabase().GetValue(iReg));
  if (!value) return 0;
  return ToInt32(*value).value_or(0);
}
