#pragma once
// The registers of the diagnostics and the status-bit view.
#include <cstdint>

namespace DiagnosticsRegisters {

constexpr int16_t kAveraging = 9;
constexpr int16_t kAOUT2Variable = 11;
constexpr int16_t kFixBits = 22;
constexpr int16_t kStatus = 256;
constexpr int16_t kTimePeriod = 261;
constexpr int16_t kResistance = 263;
constexpr int16_t kPickup = 264;
constexpr int16_t kQ = 265;
constexpr int16_t kTimePeriodA = 286;
constexpr int16_t kTimePeriodB = 287;
constexpr int16_t kCycleTime = 295;
constexpr int16_t kStatus2 = 296;

// Register 22: asks the unit to measure Q; the unit clears it when done.
constexpr uint32_t kQRequestBit = 0x8;
// Register 256.
constexpr uint32_t kInLockBit = 0x1;
constexpr uint32_t kDiagnosticsOnBit = 0x2;
constexpr uint32_t kTrappedA = 0x20000;
constexpr uint32_t kTrappedB = 0x40000;
constexpr uint32_t kTrappedAB = 0x80000;

constexpr int16_t kFirstVersionWithCycleTime = 109;

}  // namespace DiagnosticsRegisters
