#pragma once
// The window side of a unit that stops answering: the comms manager reports
// the loss and the return of each unit; the main window shows the loss until
// the unit answers, and one notice names it (unit, port and device) once per
// loss, from the background checks, never over another message; that notice
// goes when the unit answers again.
#include <QString>
#include <cstdint>

#include "device/DeviceLoss.h"

// Installs the comms manager's silence and device-gone observers and reply-wait hooks (windows
// paint during a reply wait; input that comes meanwhile is acted on when it ends).
void InstallUnitSilenceWatch();

// "No reply from the unit at address 1 on COM1 (/dev/ttyUSB0)."
QString NoReplyText(uint8_t slave);

// The port's device failed: the notice (device/DeviceLoss.h) comes once, from
// the background checks like the notice of a loss, unless the operation it
// stopped named it first; the long operation under way stops.

// The notice of the loss, when one is due and nothing else is on screen.
void ShowSilenceNotice();

// The connected unit, when it does not answer, gets its probe when one is
// due, whether or not a pass addressed it (a live window that is not active
// reads nothing).
void ProbeSilentUnit();

// A user input event: the user's command runs as foreground traffic even
// inside a background pass, and a silent unit is probed at once.
class QEvent;
bool IsUserInputEvent(const QEvent* event);
