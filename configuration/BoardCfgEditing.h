#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The writes of the board configuration window's edits and what follows
// each, without its widgets.

constexpr int16_t kAveragingTimeRegister = 9;
constexpr int16_t kOutputVariableRegister = 10;  // output k: 10 + k
constexpr int16_t kPressureUnitsRegister = 26;
constexpr int16_t kLinePressureRegister = 146;

// Averaging time chosen by its text: register 9. True when written.
bool ChooseAveragingTime(const QString& text);

// Pressure units chosen by their text: register 26; then the line pressure as
// the device now reports it (register 146 re-read, formatted by its display
// type), none when nothing was written.
std::optional<QString> ChoosePressureUnits(const QString& text);

// Output k's variable chosen by its text, looked up among register 10's
// options for every output and written to register 10 + k; then the
// output's units and range boxes and the live view's output table follow.
bool ChooseOutputVariable(int16_t k, const QString& text);

// Output k's units chosen by their text, written to its units register; then
// every output's units (and the user alarm range's) and the live view's
// output table follow. An output without a units register, or with the fixed
// "cSt", writes nothing.
bool ChooseOutputUnits(int16_t k, const QString& text);

// Every output's units, the three analogue outputs and the user alarm range.
void RefreshAllOutputUnits();

// An accepted range entry: the value at 4 mA (register 140 + 2k) or at 20 mA
// (141 + 2k) of output k, also put into the live view's range table.
void WriteOutputRange(int16_t k, bool at20mA, double value);
// An accepted line pressure (register 146).
void WriteLinePressure(double value);
