/*
 * Names a unit by its slave address, the port number in gComPort and the port's device path.
 */
#include "base/UnitOnPort.h"

#include "base/Globals.h"
#include "platform/SerialPorts.h"

QString UnitOnPortText(uint8_t slave) {
  const QString port = QStringLiteral("COM%1").arg(gComPort);
  return QStringLiteral("the unit at address %1 on %2 (%3)").arg(slave).arg(port, SerialPorts::DevicePath(port));
}
