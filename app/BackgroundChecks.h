#pragma once
#include <cstdint>

// Checks of the attached device that run outside any device window.

// Status register bits that the checks look at.
namespace StatusBits {
constexpr int16_t kRegister = 256;
constexpr uint32_t kInLock = 0x1;
constexpr uint32_t kLimitsAlarm = 0x0061001C;
constexpr uint32_t kSystemAlarm = 0xFF80E000;
constexpr uint32_t kForkInitialising = 0x100000;
}  // namespace StatusBits

// Polls the status register at most once every 5 s while a port is open: the
// alarm window (shown without taking the focus) while limit or system alarm
// bits are set, and the lost-lock message once per loss of lock. With the
// port closed it only hides the alarm window.
void CheckTransducerAlarms();

// True when another device has been attached in place of the identified one
// (unit type and serial number both differ); the user has then been told,
// every tool window and the port are closed and the device is forgotten.
bool CheckDeviceChanged();

// The background timer's lowest-priority pass: shows the fork start-up notice
// while the status says that a fork baseboard's software is initialising, and
// takes it down when that ends or after the notice's 15 s give-up time.
void CheckForkStartupWarning();
