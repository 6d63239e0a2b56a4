/*
 * Carries out the program's own changes after a write of the slave address or the serial number,
 * turning the written value into a whole number first.
 */
#include "registertools/RegisterFollowUps.h"

#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/ConnectedUnit.h"

namespace {

// A value that is no number, or whose number lies outside the 32-bit range, gives 0.
int32_t WholeNumber(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  if (!number) return 0;
  return ToInt32(*number).value_or(0);
}

}  // namespace

// E.g. 258 gives 2.
uint8_t SlaveAddressOfValue(const QVariant& value) { return static_cast<uint8_t>(WholeNumber(value) & 0xFF); }

void FollowSlaveAddress(uint8_t address) {
  ConnectedUnit& unit = gConnectedUnit();
  {
    SuppressEventsGuard quiet(kSuppressCodeChange);
    unit.ReplaceSelectedResponder(QString::number(address));
  }
  unit.ShowSlaveAddress(address);
  gCommsManager().SetDeviceSlaveAddress(address);
}

void FollowSerialNumber(const QVariant& value) { gConnectedUnit().ShowSerialNumber(WholeNumber(value)); }
