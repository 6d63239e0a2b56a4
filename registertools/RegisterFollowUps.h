#pragma once
// What the program itself must change after a write of a register that moves
// the link or names the unit: the register editor and the register load both
// follow these writes the same way.
#include <QVariant>
#include <cstdint>

inline constexpr int16_t kSlaveAddressRegister = 30;
inline constexpr int16_t kByteOrderRegister = 47;
inline constexpr int16_t kRegisterSizeRegister = 48;
inline constexpr int16_t kSoftwareTypeRegister = 49;
inline constexpr int16_t kSerialNumberRegister = 203;

// The slave address a written value of register 30 gives: its whole number,
// low 8 bits. 0 for a value that is no number.
uint8_t SlaveAddressOfValue(const QVariant& value);

// The unit now answers at `address`: the connected unit's selected
// responder is replaced by the address (every equal entry selected in turn,
// the last staying selected, without starting a connection), the device
// windows show it and the comms manager addresses it from now on.
void FollowSlaveAddress(uint8_t address);

// The device windows show the written serial number (its whole number).
void FollowSerialNumber(const QVariant& value);
