#pragma once

// The live-display and diagnostics passes that the background timer runs
// while their views are active. Each ends its view on a stop request.
void RunDataLoggingLiveDisplay();
void UpdateDiagnosticsLiveDisplay();
