#pragma once

// The end of the program: the exit question of the main window's close and
// of File > Exit, and the clean-up before the process ends.

// Asks "Are you sure you want to quit Varnel?". On Yes runs CleanUpOnExit and
// ends the process at once (the call does not return); on No returns and
// everything stays as it was.
void ConfirmExit();

// Closes the help viewer, stops the diagnostics live display while the port
// is still open, closes the port and restores a screen saver that the
// program switched off. Results of the single steps are ignored.
void CleanUpOnExit();
