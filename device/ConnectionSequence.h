#pragma once
// Turning a chosen slave address into a known unit: the selected slave
// address of every device operation, the unit type, software version, serial
// number and HART board of the connected device, and the connection sequence
// that fits every window to it. All on the GUI thread; registers are read
// only through the register database, so simulation answers them too.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/Codes.h"

// Registers the identification reads.
namespace IdentityRegister {
constexpr int16_t SlaveAddress = 30;
constexpr int16_t HardwareType = 61;
constexpr int16_t UnitType = 62;
constexpr int16_t SerialNumber = 203;
constexpr int16_t BasicUnitType = 204;
constexpr int16_t Status = 256;
constexpr int16_t SoftwareVersion = 267;
constexpr int16_t FallbackMarker = 321;
}  // namespace IdentityRegister

// The status word's bit for a fitted HART board.
constexpr int32_t kStatusHARTBoardBit = 0x20;
// Software version from which a unit may carry the second analogue output.
constexpr int16_t kFirstVersionWithAOUT2 = 111;

// The connection window's control that a slave-address error puts the focus on.
enum class ConnectionField { PortButtons, Responders };

// What the sequence needs of the windows. The window layer installs these at
// start-up; a hook that is not installed does nothing.
struct ConnectionWindowHooks {
  // Brings the connection window up with the focus on the given control.
  std::function<void(ConnectionField)> showConnectionWindow;
  // Fits every window to the unit just connected.
  std::function<void()> fitWindowsToUnit;
};
void SetConnectionWindowHooks(ConnectionWindowHooks hooks);

// The slave address of every device operation, the connected unit's selected
// responder: 1..255, or kSlaveErrPortNotOpen when no port is open,
// kSlaveErrInvalidAddress when no responder is listed (1 in simulation).
// Both errors tell the user and bring the connection window up, unless
// gAbortRequested is set.
int16_t GetSelectedSlaveAddress();

// The unit type of the device at the selected slave address from registers
// 61, 62 and 321; -999 when no slave is selected. The connected unit's type
// is the same afterwards as before.
int32_t DetermineUnitType();

// Gives the connected unit its type and software version and marks it
// identified, which the windows showing the unit follow.
void IdentifyDevice();

// The device's own slave address and serial number, shown by the device windows.
void ReadSlaveAddressAndSerialNumber();

// The connected unit's HART-board flag; with bReRead the status word is
// read afresh from the slave the comms manager addresses. iSlaveAddress
// documents which slave the caller means.
bool IsHARTBoardFitted(int16_t iSlaveAddress, bool bReRead = false);

// The connection sequence for the connected unit's selected responder.
void ConnectToSelectedSlave();

// The software version a version text gives ("V1.08" -> 108, no point ->
// 999); nullopt when the text does not give a number.
std::optional<int16_t> SoftwareVersionFromText(const QString& strVersionText);
