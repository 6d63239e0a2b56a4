#pragma once
// The serial-port control reached late-bound: every SerialLink call becomes
// an Invoke with the member's dispatch identifier, byte arrays passed as
// variants over the caller's own storage.
#include "device/SerialLink.h"
#include "platform/com/Unknown.h"

class DispatchSerialLink : public SerialLink {
 public:
  // Holds a reference to `control` (which may be null: every call then fails).
  explicit DispatchSerialLink(com::IDispatch* control = nullptr) : control_(control) {}

  // A control instance of the program's own, created by class identifier.
  static com::ComPtr<com::IDispatch> CreateControl();

  com::IDispatch* Control() const { return control_.Get(); }

  bool OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                int16_t stopBits) override;
  void ClosePort() override;
  bool FlushRXBuffer() override;
  bool SendMessage(std::span<uint8_t> buffer, int16_t& length) override;
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) override;
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) override;
  void WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) override;
  int DeviceError() const override { return deviceError_; }
  // A serial line paces its bytes; the far end of a pseudo-terminal need not.
  bool KeepsLineTime() const override { return !pseudoTerminal_; }

 private:
  bool Call(int dispid, std::span<com::Variant> args, com::Variant* result = nullptr);

  com::ComPtr<com::IDispatch> control_;
  int deviceError_ = 0;
  bool pseudoTerminal_ = false;  // the port last opened
};
