#pragma once
// The loss of the port's device (an adapter pulled, the far end of a
// pseudo-terminal closed) is named once: by the background checks' notice,
// or together with the end of the operation it stopped, whichever comes first.
#include <QString>

// "Lost COM1 (/dev/ttyUSB0): Input/output error."
QString DeviceLostText(int error);
// The same, then "Connect again when the device is back."
QString DeviceGoneText(int error);

// The device failed with that error number: its notice is due.
void NoteDeviceLoss(int error);
// The notice's text while it is due, which then counts as given; empty otherwise.
QString TakeDeviceLossNotice();
// A new connection: no loss to name.
void ForgetDeviceLoss();
