/*
 * Reads the connected unit's identity for the details window. VisibleRows decides from the unit
 * and the register database which optional rows exist. Read then goes through the fields in window
 * order, formats each register through the text manager and hands it to the caller's `show` at
 * once. It returns false as soon as gAbortRequested is set between values. Some fields are fixed
 * texts for particular unit types rather than register reads.
 */
#include "live/TransducerDetails.h"

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "device/UnitTypes.h"

namespace TransducerDetails {

namespace {

constexpr int16_t kSerial = 203;
constexpr int16_t kUnitTypeRegister = 204;
constexpr int16_t kFullPartNumber = 57;
constexpr int16_t kFirstCal = 201;
constexpr int16_t kLastCal = 202;
constexpr int16_t kSoftwareVersion = 267;
constexpr int16_t kSoftwareType = 49;
constexpr int16_t kHardwareType = 61;
constexpr int16_t kHARTAddress = 32;
constexpr int16_t kHARTAssembly = 45;
// A unit whose register 204 holds 5 is named by its unit-type description.
constexpr double kDescribedUnitType = 5;

// Asks about the device the comms manager addresses at the moment of the call, so it follows
// whatever slave address is set then.
bool HARTBoardFitted() { return IsHARTBoardFitted(static_cast<int16_t>(gCommsManager().GetDeviceSlaveAddress())); }

}  // namespace

Rows VisibleRows() {
  gAbortRequested = true;  // no message when no slave is selected
  const int16_t slave = GetSelectedSlaveAddress();
  // Clearing the flag here also drops any stop request that was pending before the call.
  gAbortRequested = false;
  Rows rows;
  // A slave below 1 means none is selected, and then no HART row shows.
  rows.hart = !gConnectedUnit().IsVeltrix() && slave >= 1 && HARTBoardFitted();
  rows.partNumber = gDatabase().IsSupportedRegister(kFullPartNumber);
  return rows;
}

bool Read(const std::function<void(Field, const QString&)>& show, const std::function<QVariant(int16_t)>& read) {
  const auto value = [&](Field field, int16_t reg) {
    // A label shows a text register up to its first NUL, as the system's
    // labels do: an unprogrammed part number (all NULs) shows as empty.
    const QString text = gTextManager().FormatValue(reg, read(reg), QString());
    // indexOf gives -1 when there is no NUL, and left(-1) keeps the whole text.
    show(field, text.left(text.indexOf(QChar(u'\0'))));
  };
  const auto stopped = [] { return gAbortRequested; };
  const QString description = UnitTypeDescription(gConnectedUnit().UnitType(), false);

  value(Field::Serial, kSerial);
  if (stopped()) return false;
  if (gConnectedUnit().UnitType() == kUnitVS31Dynamic) {
    show(Field::Type, description);
  } else {
    const QVariant type = read(kUnitTypeRegister);
    const std::optional<double> number = ToDouble(type);
    // An unreadable type or the value 5 falls back to the description; any other number is
    // formatted as register 204's text.
    show(Field::Type, !number || *number == kDescribedUnitType
                          ? description
                          : gTextManager().FormatValue(kUnitTypeRegister, type, QString()));
  }
  if (stopped()) return false;
  if (gDatabase().IsSupportedRegister(kFullPartNumber)) {
    value(Field::FullPartNum, kFullPartNumber);
    if (stopped()) return false;
  }
  value(Field::FirstCal, kFirstCal);
  if (stopped()) return false;
  value(Field::LastCal, kLastCal);
  if (stopped()) return false;
  value(Field::SoftVer, kSoftwareVersion);
  if (stopped()) return false;
  if (gConnectedUnit().UnitType() == kUnitVS31Dynamic)
    show(Field::SoftwareType, QStringLiteral("1 (Normal mode / API)"));
  else
    value(Field::SoftwareType, kSoftwareType);
  if (stopped()) return false;
  if (gConnectedUnit().UnitType() == kUnitLegacy)
    show(Field::HardwareType, QStringLiteral("Veltrix tube baseboard"));
  else
    value(Field::HardwareType, kHardwareType);
  if (stopped()) return false;
  // Unlike VisibleRows, this does not check for a Veltrix unit or a selected slave.
  if (HARTBoardFitted()) {
    value(Field::HARTAddress, kHARTAddress);
    if (stopped()) return false;
    value(Field::HARTAssembly, kHARTAssembly);
    if (stopped()) return false;
  }
  return true;
}

}  // namespace TransducerDetails
