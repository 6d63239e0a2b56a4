/*
 * Fills a device window's slave-address and serial-number labels from the connected unit and keeps
 * them current through its signals.
 */
#include "windows/UnitHeader.h"

#include <QLabel>

#include "device/ConnectedUnit.h"

void ShowConnectedUnitIn(QLabel* slave, QLabel* serial) {
  ConnectedUnit& unit = gConnectedUnit();
  if (unit.ShownSlaveAddress()) slave->setText(unit.SlaveAddressText());
  if (unit.ShownSerialNumber()) serial->setText(unit.SerialNumberText());
  // Each label is its connection's context, so the connection ends when the label is destroyed.
  QObject::connect(&unit, &ConnectedUnit::SlaveAddressShown, slave,
                   [slave] { slave->setText(gConnectedUnit().SlaveAddressText()); });
  QObject::connect(&unit, &ConnectedUnit::SerialNumberShown, serial,
                   [serial] { serial->setText(gConnectedUnit().SerialNumberText()); });
}
