/*
 * Shows one critical box naming the lost device, after taking the loss notice so the background
 * checks do not report it again.
 */
#include "windows/DeviceLost.h"

#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/DeviceLoss.h"
#include "platform/Dialogs.h"

bool StoppedForLostDevice() {
  CCommsManager& comms = gCommsManager();
  if (!comms.IsPortOpen() || !comms.DeviceGone()) return false;
  TakeDeviceLossNotice();
  Dialogs::MsgBox(DeviceGoneText(comms.DeviceError()), Msg::OKOnly | Msg::Critical,
                  QStringLiteral("Communications Error"));
  return true;
}
