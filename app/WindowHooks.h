#pragma once

// Lets the lower layers reach the windows: installs the hooks through which
// the connection sequence reads the responder list and fits the windows to a
// new unit. Called once at start-up (and by tests that run the sequence).
void InstallWindowHooks();
