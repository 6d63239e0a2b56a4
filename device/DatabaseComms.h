#pragma once
// What the register database needs of the Modbus master (gCommsManager): the
// link state, one read or write of a run of registers on the selected slave,
// and the packing of floats and texts into register images.
#include <QString>
#include <QVariantList>
#include <cstdint>

namespace DatabaseComms {

bool IsOnline();
// n registers from iModbusReg into entries 0..n-1 of the buffer (a register
// held in the register pool may be answered from the pool, unless bPastPool).
bool ReadRegisters(int16_t iModbusReg, int16_t n, QVariantList& buffer, bool bPastPool = false);
bool WriteRegisters(int16_t iModbusReg, int16_t n, const QVariantList& buffer);

float BufferValueToFloat(const QVariantList& buffer, int16_t iIndex);
void FloatToBufferValue(float value, QVariantList& buffer, int16_t iIndex);
QString BufferValuesToString(const QVariantList& buffer, int16_t iStartIndex, int16_t n);
void StringToBufferValues(QString text, QVariantList& buffer, int16_t iStartIndex, int16_t n);

}  // namespace DatabaseComms
