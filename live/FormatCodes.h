#pragma once
#include <cstdint>

// The display format codes (FormatNumberByCode) of the quantities that the
// diagnostics and the health check show.
constexpr int16_t kTimePeriodCode = 3;
constexpr int16_t kLevelCode = 2;
constexpr int16_t kTemperatureCode = 2;
