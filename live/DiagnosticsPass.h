#pragma once

// One step of a running Q measurement: waits for the next whole second, then
// follows the unit's measurement. Run by the diagnostics pass
// (UpdateDiagnosticsLiveDisplay, declared with the other live passes).
void PollQMeasurement();
