#pragma once
// Register 22, the fix and request bits: each bit makes the unit use a fixed
// value instead of a measured input, or (bit 0x08) requests a Q measurement.
// The register is changed one bit at a time by reading it, changing the bit
// and writing the whole word back, so that the other fixes stay as they are.
#include <cstdint>
#include <optional>

namespace FixBits {

constexpr int16_t kRegister = 22;

constexpr int16_t kLineDensity = 0x01;
constexpr int16_t kBaseDensity = 0x02;
constexpr int16_t kTemperature = 0x04;
constexpr int16_t kQRequest = 0x08;
constexpr int16_t kTimePeriod = 0x10;
constexpr int16_t kDynViscosity = 0x40;
constexpr int16_t kKinViscosity = 0x80;
constexpr int16_t kQ = 0x100;

// The register as a 16-bit integer; nullopt when the read fails or gives
// anything else.
std::optional<int16_t> Read();

bool Write(int16_t bits);

// Reads the register, sets or clears `bit` and writes the word back. Without
// a successful read nothing is written (a word built from nothing would
// clear every other fix): nullopt. Otherwise the word written.
std::optional<int16_t> Change(int16_t bit, bool set);

}  // namespace FixBits
