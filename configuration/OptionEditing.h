#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// The device side of an editable option (a value label with its option combo):
// what a chosen entry stands for and its write.

// The option value of the first option of `searchReg` that applies to the
// connected unit and whose text equals `text` exactly. None when no such
// option exists, and for the "???" that a register without applicable options
// offers: that entry stands for no option, so choosing it writes nothing.
std::optional<int32_t> ChosenOptionValue(int16_t searchReg, const QString& text);

// Writes the chosen option's value to `writeReg` as a 32-bit integer and
// returns it; writes nothing and returns none when the text names no option.
std::optional<int32_t> WriteChosenOption(int16_t searchReg, int16_t writeReg, const QString& text);
