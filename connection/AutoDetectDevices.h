#pragma once

// The slave-address sweep of the connection window: probes every address of
// its range on the open port, lists the responders and connects to the
// first; with none it lists "None" and closes the port. False when a range
// error stopped it before it began (the port is then left as it was).
bool AutoDetectDevices();
