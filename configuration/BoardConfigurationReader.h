#pragma once
#include <cstdint>
#include <functional>

#include "configuration/BoardConfigurationRecord.h"

// The steps of a read on a unit with three analogue outputs; a unit with
// fewer makes four fewer per output.
constexpr int16_t kBoardConfigurationSteps = 39;

// Reads the connected unit's configuration into `record` (whose slave the
// caller sets), register by register in a fixed order, without windows.
// `step` runs after each step the progress bar counts; a stop request
// (gAbortRequested, left set) seen after a step ends the read there and
// leaves the later fields empty. False when stopped. Its only write: register
// 29 without the user-range bit when the unit has no user alarm variable
// (register 184). Its last step fills the configuration windows' analogue
// output tables (set 3).
bool ReadBoardConfigurationRecord(BoardConfigurationRecord& record, const std::function<void()>& step);

// Sets the module state that a read recorded; what it did not reach stays.
void ApplyBoardConfigurationState(const BoardConfigurationRecord::State& state);
