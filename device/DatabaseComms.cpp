/*
 * Forwards each register-database request to the global comms manager, reading and writing at the
 * manager's device slave address. Its converters take out-parameters, and each one here is wrapped
 * as a function that returns its result.
 */
#include "device/DatabaseComms.h"

#include "base/Globals.h"
#include "device/CCommsManager.h"

namespace DatabaseComms {

bool IsOnline() { return gCommsManager().IsOnline(); }

bool ReadRegisters(int16_t iModbusReg, int16_t n, QVariantList& buffer, bool bPastPool) {
  CCommsManager& comms = gCommsManager();
  // The past-pool flag travels as a variant: true when set, otherwise an invalid, empty QVariant.
  return comms.ReadRegisters(comms.GetDeviceSlaveAddress(), iModbusReg, n, buffer, bPastPool ? QVariant(true) : QVariant());
}

bool WriteRegisters(int16_t iModbusReg, int16_t n, const QVariantList& buffer) {
  CCommsManager& comms = gCommsManager();
  return comms.WriteRegisters(comms.GetDeviceSlaveAddress(), iModbusReg, n, buffer);
}

float BufferValueToFloat(const QVariantList& buffer, int16_t iIndex) {
  // Initialised so that the returned value is defined before the manager's conversion fills it.
  float value = 0;
  gCommsManager().ConvertBufferValueToFloat(buffer, iIndex, value);
  return value;
}

void FloatToBufferValue(float value, QVariantList& buffer, int16_t iIndex) {
  gCommsManager().ConvertFloatToBufferValue(value, buffer, iIndex);
}

QString BufferValuesToString(const QVariantList& buffer, int16_t iStartIndex, int16_t n) {
  QString text;
  gCommsManager().BuildBufferValuesToString(buffer, iStartIndex, n, text);
  return text;
}

void StringToBufferValues(QString text, QVariantList& buffer, int16_t iStartIndex, int16_t n) {
  gCommsManager().SplitStringToBufferValues(text, buffer, iStartIndex, n);
}

}  // namespace DatabaseComms
