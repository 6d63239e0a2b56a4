#include "device/ConnectionSequence.h"

#include <vector>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

namespace {

const QString kGeneralError = QStringLiteral("General Error");

// A register's value as a 32-bit integer; nullopt when it does not answer.
std::optional<int32_t> ReadInteger(int16_t iModbusReg) {
  const QVariant value = gDatabase().GetValue(iModbusReg);
  if (value.isNull()) return std::nullopt;
  const std::optional<double> number = ToDouble(value);
  if (!number) return std::nullopt;
  return ToInt32(*number);
}

ConnectionWindowHooks& hooks() {
  static ConnectionWindowHooks installed;
  return installed;
}

QString selectedResponder() { return gConnectedUnit().SelectedResponder(); }

void showConnectionWindow(ConnectionField focus) {
  if (hooks().showConnectionWindow) hooks().showConnectionWindow(focus);
}

}  // namespace

void SetConnectionWindowHooks(ConnectionWindowHooks installed) { hooks() = std::move(installed); }

int16_t GetSelectedSlaveAddress() {
  if (!gCommsManager().IsPortOpen()) {
    if (!gAbortRequested) {
      Dialogs::MsgBox(QStringLiteral("You have not opened a communications port yet."),
                      Msg::Exclamation | Msg::OKOnly, kGeneralError);
      showConnectionWindow(ConnectionField::PortButtons);
    }
    return kSlaveErrPortNotOpen;
  }
  const QString text = selectedResponder();
  if (!text.isEmpty() && text != QLatin1String("None")) {
    if (const std::optional<int16_t> address = ToInt16(Auxlib::IntlVal(text))) return *address;
  }
  if (gSimulationMode) return 1;
  if (!gAbortRequested) {
    Dialogs::MsgBox(QStringLiteral("Slave address is invalid."), Msg::Exclamation | Msg::OKOnly, kGeneralError);
    showConnectionWindow(ConnectionField::Responders);
  }
  return kSlaveErrInvalidAddress;
}

int32_t DetermineUnitType() {
  if (GetSelectedSlaveAddress() < 1) return kUnitNone;
  // The probe registers are admitted with the availability bit of unit type
  // 5; the unit type in force is restored however the probe ends.
  ConnectedUnit::TypeProbe probe(gConnectedUnit(), kUnitVS31Quellmont);

  // A legacy unit has no hardware type and an older one no unit type code:
  // their refusals answer the probe and are no failures.
  CCommsManager::RefusalExpected probing(gCommsManager());
  const std::optional<int32_t> hardware = ReadInteger(IdentityRegister::HardwareType);
  if (!hardware || *hardware == 0) return kUnitLegacy;
  if (const std::optional<int32_t> code = ReadInteger(IdentityRegister::UnitType)) return *code;
  const std::optional<int32_t> marker = ReadInteger(IdentityRegister::FallbackMarker);
  return marker == 2 ? kUnitTR21Standard : kUnitVS31Quellmont;
}

std::optional<int16_t> SoftwareVersionFromText(const QString& strVersionText) {
  const QString digits = CTextManager::ExtractSWVersionFromString(strVersionText);
  if (!IsNumberText(digits, QLatin1Char('.'))) return std::nullopt;
  return ToInt16(NumberTextValue(digits));
}

void IdentifyDevice() {
  ConnectedUnit& unit = gConnectedUnit();
  unit.SetUnitType(DetermineUnitType());
  const QVariant version = gDatabase().GetValue(IdentityRegister::SoftwareVersion);
  // A version text that gives no number keeps the version already known.
  if (!version.isNull()) {
    if (const std::optional<int16_t> v = SoftwareVersionFromText(version.toString())) unit.SetSoftwareVersion(*v);
  }
  unit.Identify();
}

void ReadSlaveAddressAndSerialNumber() {
  std::optional<int32_t> address;
  if (gConnectedUnit().UnitType() == kUnitVS31Dynamic) {
    // The dynamic viscometer's register 30 does not hold its address.
    const std::optional<double> listed = ToDouble(selectedResponder());
    if (listed) address = ToInt32(*listed);
  } else {
    address = ReadInteger(IdentityRegister::SlaveAddress);
  }
  ConnectedUnit& unit = gConnectedUnit();
  if (address && *address >= INT16_MIN && *address <= INT16_MAX) unit.ShowSlaveAddress(static_cast<int16_t>(*address));
  if (const std::optional<int32_t> serial = ReadInteger(IdentityRegister::SerialNumber)) unit.ShowSerialNumber(*serial);
}

bool IsHARTBoardFitted(int16_t /*iSlaveAddress*/, bool bReRead) {
  ConnectedUnit& unit = gConnectedUnit();
  if (bReRead) {
    unit.SetHARTBoard(false);
    const std::optional<int32_t> status = ReadInteger(IdentityRegister::Status);
    unit.SetHARTBoard(status && (*status & kStatusHARTBoardBit) != 0 && !unit.IsVeltrix());
  }
  return unit.HARTBoardFitted();
}

void ConnectToSelectedSlave() {
  HourglassGuard hourglass;
  // "None" and an empty list address slave 0, which no device answers.
  const std::optional<uint8_t> listed = ToByte(NumberTextValue(selectedResponder()));
  const uint8_t slave = listed.value_or(0);

  ConnectedUnit& unit = gConnectedUnit();
  unit.ShowSlaveAddress(slave);
  CCommsManager& comms = gCommsManager();
  comms.ForgetSilence();
  comms.SetDeviceSlaveAddress(slave);
  comms.EstablishDeviceByteOrderAndRegSize();

  const std::optional<int32_t> serial = ReadInteger(IdentityRegister::SerialNumber);
  if (serial) unit.ShowSerialNumber(*serial);

  IdentifyDevice();
  // Decided with the family of the unit just identified: a legacy unit's HART
  // board must not be judged by the previous unit's family.
  IsHARTBoardFitted(slave, true);
  ReadSlaveAddressAndSerialNumber();

  CDatabase& db = gDatabase();
  db.SetAOUT2PWMsValid(false);
  if (unit.IsVeltrix() && unit.SoftwareVersion() >= kFirstVersionWithAOUT2 && comms.AOUT2PWMsValid())
    db.SetAOUT2PWMsValid(true);
  unit.SetSecondOutputTables(db.AOUT2PWMsValid());

  if (hooks().fitWindowsToUnit) hooks().fitWindowsToUnit();

  std::vector<bool> valid(CDatabase::kRegisterCount, false);
  std::vector<uint8_t> dataTypes(CDatabase::kRegisterCount, 0);
  db.GetRegisterMapDetails(valid, dataTypes);
  comms.InitRegisterPool(CDatabase::kRegisterCount, valid, dataTypes);
}
