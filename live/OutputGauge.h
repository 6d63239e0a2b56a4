#pragma once
// Where an analogue output's gauge points: the share of its 4-20 mA range
// that the output's live value has reached.
#include <QVariant>
#include <cstdint>

// -1 below the range (or no range), 0 to 100 inside it, 101 above it.
// Outputs held at a fixed current (registers -4, -12, -20) give 0, 50 and
// 100; otherwise the value's share of the span from the 4 mA to the 20 mA
// value, rounded (halves to even). Equal 4 mA and 20 mA values, and a value
// that could not be read, give -1.
int16_t OutputGaugePercent(int16_t reg, const QVariant& value, float at4mA, float at20mA);

// The output reads a register (no fixed current) and its value could not be
// read: the gauge has nothing to show.
bool OutputGaugeUnread(int16_t reg, const QVariant& value);

// The gauge's out-of-range mark shows.
constexpr bool GaugeOutOfRange(int16_t percent) { return percent < 0 || percent > 100; }
