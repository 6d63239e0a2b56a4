/*
 * Implements the serial link through late-bound calls on a dispatch control. Each method packs its
 * arguments into variants and goes through Call, which invokes the member by dispatch id, reports
 * success from the result code and records the device error derived from that code. Lengths are
 * passed as by-reference variants so the control can write them back to the caller's variables.
 */
#include "device/DispatchSerialLink.h"

#include "controls/serialport/KSSerialCommsIds.h"
#include "platform/SerialPorts.h"
#include "platform/com/ObjectFactory.h"

namespace {
com::Variant Bytes(std::span<uint8_t> buffer) {
  return com::Variant::Bytes(buffer.data(), static_cast<int32_t>(buffer.size()));
}
}  // namespace

com::ComPtr<com::IDispatch> DispatchSerialLink::CreateControl() {
  return com::CreateObject<com::IDispatch>(kssc::kClsid, com::IID_IDispatch, kssc::kModuleFile);
}

bool DispatchSerialLink::Call(int dispid, std::span<com::Variant> args, com::Variant* result) {
  // Cleared first, so that a null control reports no device error rather than the previous call's
  // error.
  deviceError_ = 0;
  if (!control_) return false;
  const com::HRESULT hr = control_->Invoke(dispid, com::InvokeKind::Method, args, result);
  deviceError_ = kssc::DeviceErrorOf(hr);
  return com::Succeeded(hr);
}

bool DispatchSerialLink::OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                                  int16_t stopBits) {
  // Decided before the open call, so it is set even when opening fails.
  pseudoTerminal_ = SerialPorts::IsPseudoTerminal(SerialPorts::DevicePath(portName));
  com::Variant args[] = {portName, baudRate, dataBits, parity, stopBits};
  com::Variant result;
  return Call(kDispOpenPort, args, &result) && result.AsBool();
}

void DispatchSerialLink::ClosePort() { Call(kDispClosePort, {}); }

bool DispatchSerialLink::FlushRXBuffer() { return Call(kDispFlushRXBuffer, {}); }

bool DispatchSerialLink::SendMessage(std::span<uint8_t> buffer, int16_t& length) {
  com::Variant args[] = {Bytes(buffer), com::Variant::ByRef(&length)};
  return Call(kDispSendMessage, args);
}

int16_t DispatchSerialLink::GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) {
  com::Variant args[] = {Bytes(buffer), bufferLength};
  com::Variant result;
  // A failed call reads as zero bytes.
  return Call(kDispGetCurrentRXBufferContents, args, &result) ? result.AsI2() : int16_t{0};
}

int16_t DispatchSerialLink::ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength,
                                              int16_t& bytesToExtract) {
  com::Variant args[] = {Bytes(buffer), bufferLength, com::Variant::ByRef(&bytesToExtract)};
  com::Variant result;
  return Call(kDispExtractRXResponse, args, &result) ? result.AsI2() : int16_t{0};
}

void DispatchSerialLink::WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) {
  com::Variant args[] = {minNumBytes, timeoutMs};
  Call(kDispWaitForResponseBytes, args);
}
