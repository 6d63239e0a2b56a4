#pragma once
#include <functional>

// The verification and working-values windows are opened from the
// diagnostics window and give the user back to it when they close. The
// diagnostics window lies above this folder, so start-up installs the call
// that shows it again.
void SetReturnToDiagnostics(std::function<void()> showDiagnosticsAgain);
void ReturnToDiagnostics();
