/*
 * Builds the text for a lost serial device from gComPort, the port's device path and the described
 * error, and keeps one pending notice of it: NoteDeviceLoss overwrites it and ForgetDeviceLoss
 * clears it.
 */
#include "base/DeviceLoss.h"

#include <utility>

#include "base/Globals.h"
#include "platform/SerialPorts.h"

namespace {
QString& dueNotice() {
  static QString text;
  return text;
}
}  // namespace

QString DeviceLostText(int error) {
  const QString port = QStringLiteral("COM%1").arg(gComPort);
  return QStringLiteral("Lost %1 (%2): %3.").arg(port, SerialPorts::DevicePath(port), SerialPorts::DescribeFailure(error));
}

QString DeviceGoneText(int error) {
  return DeviceLostText(error) + QStringLiteral(" Connect again when the device is back.");
}

void NoteDeviceLoss(int error) { dueNotice() = DeviceGoneText(error); }

// Hands the notice out once and leaves it empty, so a second call before another loss gives the
// empty text.
QString TakeDeviceLossNotice() { return std::exchange(dueNotice(), QString()); }

void ForgetDeviceLoss() { dueNotice().clear(); }
