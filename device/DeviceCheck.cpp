// Whether the port's device still works, asked between transactions.
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"

bool CCommsManager::DeviceStillThere() {
  if (DeviceGone_ != 0) return false;
  // Nothing to ask of a closed port or a simulation; a transaction under way
  // notes a failure itself.
  if (!IsPortOpen() || SimulationMode() || InReplyWait_) return true;
  SerialLink* control = Control();
  if (!control) return true;
  // A wait of no time returns at once, and fails when the device has gone.
  control->WaitForResponseBytes(0, 0);
  if (!NoteDeviceError(control)) return true;
  TellOfDeviceGone();
  return false;
}
