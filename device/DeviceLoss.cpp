/*
 * Keeps at most one pending device-loss notice in a function-local static string. NoteDeviceLoss
 * sets it, TakeDeviceLossNotice hands it out once and leaves it empty, and ForgetDeviceLoss drops
 * it.
 */
#include "device/DeviceLoss.h"

#include <utility>

#include "device/ConnectedUnit.h"
#include "platform/SerialPorts.h"

namespace {
QString& dueNotice() {
  static QString text;
  return text;
}
}  // namespace

QString DeviceLostText(int error) {
  const ConnectedUnit& unit = gConnectedUnit();
  return QStringLiteral("Lost COM%1 (%2): %3.")
      .arg(unit.PortNumber())
      .arg(unit.DevicePath(), SerialPorts::DescribeFailure(error));
}

QString DeviceGoneText(int error) {
  return DeviceLostText(error) + QStringLiteral(" Connect again when the device is back.");
}

void NoteDeviceLoss(int error) { dueNotice() = DeviceGoneText(error); }

QString TakeDeviceLossNotice() { return std::exchange(dueNotice(), QString()); }

void ForgetDeviceLoss() { dueNotice().clear(); }
