#pragma once

// Lets the lower layers reach the windows above them: installs the window
// table's rows, the main window, and the hooks through which the connection
// sequence reads the responder list and fits the windows to a new unit, the
// window services end a diagnostics session, the calibration windows return
// to the diagnostics window and the board configuration reaches the live
// display's third gauge. Called once at start-up (and by every test fixture).
void InstallWindowHooks();
