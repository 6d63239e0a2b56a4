#pragma once

// The verification and working-copies windows as the diagnostics window,
// which lies above this folder, opens, closes and hides them. Nothing here
// creates a window it only asks about.
namespace CalibrationWindows {

// Fitted to the connected unit and shown modeless; the current page is
// refreshed as if it had just been chosen.
void ShowVerification();
// Fitted to the connected unit and shown modeless, disabled while every value
// is read (with the program busy), enabled once read.
void ShowWorkingCopies();

// A queued press of the window's OK when it is shown.
void CloseVerification();
void CloseWorkingCopies();

// Hides the working-copies window, then the verification window, where they exist.
void HideBoth();

bool VerificationShown();

}  // namespace CalibrationWindows
