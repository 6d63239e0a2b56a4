#pragma once
// The serial-port control: owns one port, a reader thread and a receive
// buffer. Callers reach it only through Invoke (see KSSerialCommsIds.h).
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "controls/serialport/HiddenFrame.h"
#include "controls/serialport/RXReader.h"
#include "platform/com/ControlBase.h"
#include "platform/com/NamedEvent.h"

namespace kssc {

class CKSSerialCommsCtrl : public com::ControlBase {
 public:
  CKSSerialCommsCtrl();
  ~CKSSerialCommsCtrl() override;

  void Draw(QPainter& painter, const QRect& bounds) override;

 protected:
  com::HRESULT InvokeMember(const com::MemberInfo& member, com::InvokeKind kind, std::span<com::Variant> args,
                            com::Variant* result) override;
  void AboutBox() override;

 private:
  bool OpenPort(const QString& name, int32_t baudRate, int16_t dataBits, const QString& parity, int16_t stopBits,
                bool rts);
  void ClosePort();
  void SetRXBufferSize(int16_t size);
  void FlushRXBuffer();
  com::HRESULT SendMessage(const com::Variant& buffer, int16_t length);
  int16_t GetCurrentRXBufferContents(const com::ByteArrayRef& buffer, int16_t bufferLength);
  int16_t ExtractRXResponse(const com::ByteArrayRef& buffer, int16_t bufferLength, int16_t bytesToExtract);
  com::HRESULT WaitForResponseBytes(int16_t minBytes, int32_t timeoutMs);
  // The device failed (reader thread or a write): every send and wait fails
  // from then on, until the port is closed.
  void DeviceFailed(int error);
  com::HRESULT DeviceState() const;

  void StartReaderThread();
  void StopReaderThread();
  void ReadRXChars(const uint8_t* data, size_t length);  // reader thread
  void OnBytesReceived(int start, int total);              // window thread
  void AllocateRXBuffer();

  std::unique_ptr<com::NamedEvent> m_hRXEvent;
  int32_t m_lAutoFlush = 0;
  HiddenFrame* m_HiddenFrame = nullptr;  // while the port is open
  int32_t m_lControlHandle = 0;
  std::unique_ptr<RXReader> m_reader;
  std::mutex m_rxLock;            // guards the buffer and the write position
  std::vector<uint8_t> m_RXBuffer;
  int m_rxWritePos = 0;           // number of buffered bytes
  // What the event would say: bytes came since the waiter last woke, the last of
  // them then; and how many bytes the waiter needs before it is woken.
  using Ticks = std::chrono::steady_clock::time_point;
  static constexpr uint32_t kNobodyWaits = std::numeric_limits<uint32_t>::max();
  bool m_rxArrived = false;
  Ticks m_rxLastArrival{};
  uint32_t m_rxWanted = kNobodyWaits;
  int16_t m_shRXBufferSize = 1024;
  int m_hPort = -1;
  std::atomic<int> m_deviceError{0};
  int m_writeTimeoutMs;
};

}  // namespace kssc
