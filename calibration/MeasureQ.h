#pragma once
// Q measurement: the unit is asked to measure Q by setting bit 0x08 of
// register 22; it clears the bit when the result is in register 265.
//
// Either call blocks until the result is there, or the request has waited
// more than 30 s, or (in simulation, where nothing clears the bit) more than
// 5 s have passed. Register 22 is read at most once per whole second of the
// time of day, the first time right after the request; window events are
// processed only between two of these reads. Every call ends by reading
// register 22 again, clearing bit 0x08 in what it read and writing the word
// back (nothing is written when that read fails), then pausing 2 s without
// processing events. The other bits of register 22 (the fixes) are kept.
// Times come from the Clock; a wait that spans midnight starts again from
// midnight. Calls may nest (a window event during the wait may start another
// measurement); the inner call finishes first.
//
// No request is made when no slave address is selected (asked without
// message boxes) or when register 22 cannot be read.
#include <optional>

// The measured Q; nullopt when no measurement was made (no slave address,
// register 22 unreadable, time-out, or register 265 unreadable).
std::optional<float> MeasureQValue();

// The same for callers that take 0 as "no result": every case without a
// measurement gives 0 (as does a unit that reports Q = 0).
float MeasureQ();
