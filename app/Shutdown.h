#pragma once

// The end of the program: the exit question of the main window's close and
// of File > Exit, and the clean-up before the process ends.

// Asks "Are you sure you want to quit Varnel?" (while a register load runs,
// adding that the unit keeps only the registers written so far). On Yes runs
// CleanUpOnExit and ends the process at once (the call does not return);
// during a dump or a load it stops that first, as its ABORT does, and the
// process ends once the operation has (the call returns). On No returns and
// everything stays as it was.
void ConfirmExit();

// Closes the help viewer, stops the diagnostics live display while the port
// is still open, closes the port and restores a screen saver that the
// program switched off. Results of the single steps are ignored.
void CleanUpOnExit();
