#pragma once
class QLabel;

// Keeps a device window's slave-address and serial-number labels showing the
// connected unit: filled now with what is shown so far, and again each time
// the unit's slave address or serial number is shown. A label keeps its text
// until the first is known. Called by the window that owns the labels.
void ShowConnectedUnitIn(QLabel* slave, QLabel* serial);
