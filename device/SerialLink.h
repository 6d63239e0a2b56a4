#pragma once
#include <QString>
#include <cstdint>
#include <span>

// The serial-port control as the comms manager calls it: one method per
// dispatch member it uses, with the member's dispatch identifier. The
// production implementation forwards each call late-bound to the control
// instance; tests put a simulated line behind the same calls.
//
// Byte arrays are the caller's own storage: the control reads from them or
// fills them in place and keeps no reference after the call. A call that the
// control fails with an error returns false (or 0 bytes).
class SerialLink {
 public:
  static constexpr int kDispOpenPort = 1;
  static constexpr int kDispClosePort = 2;
  static constexpr int kDispFlushRXBuffer = 4;
  static constexpr int kDispSendMessage = 5;
  static constexpr int kDispGetCurrentRXBufferContents = 6;
  static constexpr int kDispExtractRXResponse = 7;
  static constexpr int kDispWaitForResponseBytes = 11;

  virtual ~SerialLink() = default;

  virtual bool OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                        int16_t stopBits) = 0;
  virtual void ClosePort() = 0;
  virtual bool FlushRXBuffer() = 0;
  // `length` travels by reference, as the control declares it.
  virtual bool SendMessage(std::span<uint8_t> buffer, int16_t& length) = 0;
  virtual int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) = 0;
  virtual int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) = 0;
  virtual void WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) = 0;
  // The system's error number when the last call failed because the device
  // itself failed (EIO, ENXIO, ENODEV: an adapter pulled); 0 otherwise.
  virtual int DeviceError() const { return 0; }
  // Whether bytes reach the buffer no sooner than the line can carry them:
  // a reply's first byte only after the request's characters and the unit's
  // turnaround. A stand-in that hands a whole reply over at the instant of
  // its request does not, and no reply is judged by its timing on it.
  virtual bool KeepsLineTime() const { return true; }
};
