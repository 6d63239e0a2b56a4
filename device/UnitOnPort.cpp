/*
 * Builds the phrase a message uses to name a slave address, with the port number and device path
 * of the connected unit.
 */
#include "device/UnitOnPort.h"

#include "device/ConnectedUnit.h"

QString UnitOnPortText(uint8_t slave) {
  const ConnectedUnit& unit = gConnectedUnit();
  return QStringLiteral("the unit at address %1 on COM%2 (%3)")
      .arg(slave)
      .arg(unit.PortNumber())
      .arg(unit.DevicePath());
}
