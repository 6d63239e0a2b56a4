#pragma once
// One run of the diagnostics on one device, from its start to its end. While
// it runs the unit's output averaging (register 9) is off; whichever way the
// diagnostics end, the unit gets its averaging back and its fix and request
// bits (register 22) released, provided it is still the unit addressed.
//
// Plain logic: registers through CDatabase, pool entries through the comms
// manager; the windows call in.
#include <cstdint>
#include <vector>

namespace DiagnosticsSession {

// The registers the diagnostics keep in the register pool, in their order,
// decided by the connected unit at the time of the call.
std::vector<int16_t> PoolRegisters();
void AddDiagnosticsRegistersToPool();
void RemoveDiagnosticsRegistersFromPool();

bool Running();

// Starts a run on the unit now addressed: register 9 read and kept, then
// written 0. A register 9 that cannot be read is left alone (and so is not
// written back at the end). Does nothing while a run is on.
void Begin();

// Ends the run: its pool entries removed; register 22 written 0 and register
// 9 its kept value, only while the unit of the start is still the one
// addressed (same port opening, slave address, serial number and mode).
// A register 22 or 9 that could not be written is named to the user (one
// message for both) and written when that unit next answers in this port
// opening, before anything else.
// Does nothing when no run is on.
void End();

// The attached unit was replaced: the run ends without a write.
void Forget();

}  // namespace DiagnosticsSession
