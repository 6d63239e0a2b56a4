#pragma once
#include <cstdint>

#include "base/Globals.h"
#include "device/CCommsManager.h"

// Addresses another device on the line for the reads of one scope, and the
// device addressed before again when the scope ends, whatever the reads did.
// An address outside 1 to 247 changes nothing.
class SlaveAddressScope {
 public:
  explicit SlaveAddressScope(int address) : home_(gCommsManager().GetDeviceSlaveAddress()) {
    if (address >= 1 && address <= 247) gCommsManager().SetDeviceSlaveAddress(address);
  }
  ~SlaveAddressScope() { gCommsManager().SetDeviceSlaveAddress(home_); }
  SlaveAddressScope(const SlaveAddressScope&) = delete;
  SlaveAddressScope& operator=(const SlaveAddressScope&) = delete;

 private:
  uint8_t home_;
};
