#pragma once
// A command that talks to the unit, started while the port's device is lost
// (until the port is opened again), stops before it sends anything: one box
// names the loss, and the background checks' notice of it is then not due.
// True when the device is lost and the box was shown.
bool StoppedForLostDevice();
