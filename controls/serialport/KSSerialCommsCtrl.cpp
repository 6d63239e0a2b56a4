#include "controls/serialport/KSSerialCommsCtrl.h"

#include <unistd.h>

#include <QPainter>
#include <cstring>

#include "controls/serialport/ControlLookup.h"
#include "controls/serialport/KSSerialCommsIds.h"
#include "controls/serialport/KSSerialCommsModule.h"
#include "controls/serialport/SerialDevice.h"

namespace kssc {
namespace {
constexpr char kReceivedEventName[] = "KSSerialCommsBytesReceivedEvent";
// A send to a device that takes nothing for this long gives up.
constexpr int kDefaultWriteTimeoutMs = 5000;

int writeTimeout() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("KSSERIALCOMMS_WRITE_TIMEOUT_MS", &ok);
  return ok && ms > 0 ? ms : kDefaultWriteTimeoutMs;
}
}  // namespace

CKSSerialCommsCtrl::CKSSerialCommsCtrl() : ControlBase(SerialCommsClassData()), m_writeTimeoutMs(writeTimeout()) {
  // The handle is the low 32 bits of the dispatch interface's address.
  m_lControlHandle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(static_cast<com::IDispatch*>(this)) & 0xFFFFFFFFu);
  WriteControlLookup(m_lControlHandle, "KSSerialComms");
  m_lAutoFlush = 0;
  m_hRXEvent = std::make_unique<com::NamedEvent>(kReceivedEventName);
  m_hPort = -1;
  SetRXBufferSize(1024);
}

CKSSerialCommsCtrl::~CKSSerialCommsCtrl() {
  ClosePort();
  m_hRXEvent.reset();
  ClearControlLookup(m_lControlHandle);
}

com::HRESULT CKSSerialCommsCtrl::InvokeMember(const com::MemberInfo& member, com::InvokeKind, std::span<com::Variant> a,
                                              com::Variant* result) {
  com::Variant out;
  switch (member.id) {
    case DispId::OpenPort:
      out = OpenPort(a[0].AsText(), a[1].AsI4(), a[2].AsI2(), a[3].AsText(), a[4].AsI2(), true);
      break;
    case DispId::OpenPort2:
      out = OpenPort(a[0].AsText(), a[1].AsI4(), a[2].AsI2(), a[3].AsText(), a[4].AsI2(), a[5].AsI4() != 0);
      break;
    case DispId::ClosePort: ClosePort(); break;
    case DispId::SetRXBufferSize: SetRXBufferSize(a[0].AsI2()); break;
    case DispId::FlushRXBuffer: FlushRXBuffer(); break;
    case DispId::SendMessage: {
      const com::HRESULT hr = SendMessage(a[0], a[1].AsI2());
      if (com::Failed(hr)) return hr;
      break;
    }
    case DispId::GetCurrentRXBufferContents: out = GetCurrentRXBufferContents(*a[0].BytesRef(), a[1].AsI2()); break;
    case DispId::ExtractRXResponse: out = ExtractRXResponse(*a[0].BytesRef(), a[1].AsI2(), a[2].AsI2()); break;
    case DispId::GetControlHandle: out = m_lControlHandle; break;
    case DispId::SetAutoFlushRXBuffer: m_lAutoFlush = a[0].AsI4(); break;
    case DispId::WaitForResponseBytes: {
      const com::HRESULT hr = WaitForResponseBytes(a[0].AsI2(), a[1].AsI4());
      if (com::Failed(hr)) return hr;
      break;
    }
    default: return com::DISP_E_MEMBERNOTFOUND;
  }
  if (result) *result = out;
  return com::S_OK;
}

bool CKSSerialCommsCtrl::OpenPort(const QString& name, int32_t baudRate, int16_t dataBits, const QString& parity,
                                  int16_t stopBits, bool rts) {
  LineSettings settings;
  settings.baudRate = MapBaudRate(baudRate);
  settings.parity = MapParity(parity);
  settings.stopBitsCode = MapStopBits(stopBits);
  settings.dataBits = dataBits & 0xFF;
  settings.rts = rts;
  if (m_hPort >= 0) return true;  // already open: settings unchanged, no second reader
  m_hPort = OpenSerialDevice(ResolvePortName(name), settings);
  if (m_hPort < 0) return false;
  m_deviceError = 0;
  StartReaderThread();
  return true;
}

void CKSSerialCommsCtrl::ClosePort() {
  if (m_hPort < 0) return;
  StopReaderThread();
  ::close(m_hPort);
  m_hPort = -1;
}

void CKSSerialCommsCtrl::AllocateRXBuffer() {
  std::lock_guard<std::mutex> hold(m_rxLock);
  m_RXBuffer.assign(static_cast<size_t>(m_shRXBufferSize), 0);
  m_rxWritePos = 0;
}

void CKSSerialCommsCtrl::SetRXBufferSize(int16_t size) {
  if (size < 128 || size > 16000 || m_hPort >= 0) return;
  m_shRXBufferSize = size;
  AllocateRXBuffer();
}

void CKSSerialCommsCtrl::FlushRXBuffer() {
  std::lock_guard<std::mutex> hold(m_rxLock);
  m_rxWritePos = 0;
}

com::HRESULT CKSSerialCommsCtrl::SendMessage(const com::Variant& buffer, int16_t length) {
  if (m_hPort >= 0 && m_deviceError == 0) {
    if (m_lAutoFlush != 0) FlushRXBuffer();
    const com::ByteArrayRef* bytes = buffer.BytesRef();
    // Never beyond the caller's array; a negative length sends nothing.
    const int32_t count = std::min<int32_t>(std::max<int32_t>(length, 0), bytes->size);
    if (count > 0) {
      const int error = WriteAll(m_hPort, bytes->data, static_cast<size_t>(count), m_writeTimeoutMs);
      if (error != 0) DeviceFailed(error);
    }
  }
  com::Variant args[] = {buffer, com::Variant(length)};
  FireEvent(EventId::OnTransmit, args);
  return m_hPort >= 0 ? DeviceState() : com::S_OK;
}

void CKSSerialCommsCtrl::DeviceFailed(int error) {
  int none = 0;
  m_deviceError.compare_exchange_strong(none, error);
  // A waiter hears of it at once.
  m_hRXEvent->Set();
}

com::HRESULT CKSSerialCommsCtrl::DeviceState() const {
  const int error = m_deviceError;
  return error != 0 ? DeviceErrorHResult(error) : com::S_OK;
}

int16_t CKSSerialCommsCtrl::GetCurrentRXBufferContents(const com::ByteArrayRef& buffer, int16_t bufferLength) {
  std::lock_guard<std::mutex> hold(m_rxLock);
  // Compared as unsigned: a negative length asks for everything buffered.
  uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(bufferLength));
  n = std::min<uint32_t>(n, static_cast<uint32_t>(m_rxWritePos));
  n = std::min<uint32_t>(n, static_cast<uint32_t>(buffer.size));
  if (n > 0) std::memcpy(buffer.data, m_RXBuffer.data(), n);
  return static_cast<int16_t>(n);
}

int16_t CKSSerialCommsCtrl::ExtractRXResponse(const com::ByteArrayRef& buffer, int16_t bufferLength,
                                              int16_t bytesToExtract) {
  std::lock_guard<std::mutex> hold(m_rxLock);
  uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(bufferLength));
  n = std::min<uint32_t>(n, static_cast<uint32_t>(static_cast<int32_t>(bytesToExtract)));
  n = std::min<uint32_t>(n, static_cast<uint32_t>(m_rxWritePos));
  // What does not fit the caller's array stays buffered.
  n = std::min<uint32_t>(n, static_cast<uint32_t>(buffer.size));
  if (n > 0) {
    std::memcpy(buffer.data, m_RXBuffer.data(), n);
    std::memmove(m_RXBuffer.data(), m_RXBuffer.data() + n, static_cast<size_t>(m_rxWritePos) - n);
    m_rxWritePos -= static_cast<int>(n);
  }
  return static_cast<int16_t>(n);
}

com::HRESULT CKSSerialCommsCtrl::WaitForResponseBytes(int16_t minBytes, int32_t timeoutMs) {
  // Compared as unsigned: a negative minimum is never met.
  const uint32_t wanted = static_cast<uint32_t>(static_cast<int32_t>(minBytes));
  const uint32_t timeout = static_cast<uint32_t>(timeoutMs);
  // The reader wakes this thread only once enough bytes are buffered. Bytes
  // below that count still end the time-out that ran before them and start a
  // fresh one, as a wake-up for each of them would.
  const Ticks callStart = Ticks::clock::now();
  for (;;) {
    if (m_hPort >= 0 && m_deviceError != 0) return DeviceState();
    Ticks timeoutStart = callStart;
    {
      std::lock_guard<std::mutex> hold(m_rxLock);
      if (m_rxArrived) {
        // Bytes came since the last wake-up: the event stands signalled.
        m_rxArrived = false;
        if (static_cast<uint32_t>(m_rxWritePos) >= wanted) {
          m_rxWanted = kNobodyWaits;
          return com::S_OK;
        }
      }
      timeoutStart = std::max(callStart, m_rxLastArrival);
      m_rxWanted = wanted;
    }
    uint32_t remaining = com::NamedEvent::kInfinite;
    if (timeout != com::NamedEvent::kInfinite) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Ticks::clock::now() - timeoutStart);
      remaining = spent.count() >= timeout ? 0u : timeout - static_cast<uint32_t>(spent.count());
    }
    const auto outcome = remaining == 0 ? com::NamedEvent::WaitResult::TimedOut : m_hRXEvent->Wait(remaining);
    m_hRXEvent->Reset();
    if (outcome == com::NamedEvent::WaitResult::Signalled) continue;  // enough bytes, or another instance's
    {
      std::lock_guard<std::mutex> hold(m_rxLock);
      // A byte after the time-out began gives it a fresh start: look again.
      const bool freshStart = m_rxArrived && m_rxLastArrival > timeoutStart && static_cast<uint32_t>(m_rxWritePos) < wanted;
      if (outcome == com::NamedEvent::WaitResult::TimedOut && timeout != 0 && freshStart) continue;
      m_rxArrived = false;
      m_rxWanted = kNobodyWaits;
    }
    // Timed out (the caller examines the buffer), or the wait failed: never loop without waiting.
    return m_hPort >= 0 ? DeviceState() : com::S_OK;
  }
}

void CKSSerialCommsCtrl::StartReaderThread() {
  m_HiddenFrame = new HiddenFrame([this](int start, int total) { OnBytesReceived(start, total); });
  m_reader = std::make_unique<RXReader>(
      m_hPort, [this](const uint8_t* data, size_t n) { ReadRXChars(data, n); },
      [this](int error) { DeviceFailed(error); });
}

void CKSSerialCommsCtrl::StopReaderThread() {
  m_reader.reset();  // wakes the reader at once and waits for it
  if (!m_HiddenFrame) return;
  // Notifications not yet handled go with the frame: no OnReceive after this.
  m_HiddenFrame->Detach();
  if (m_HiddenFrame->InHandler())
    m_HiddenFrame->deleteLater();  // closed from an OnReceive handler
  else
    delete m_HiddenFrame;
  m_HiddenFrame = nullptr;
}

void CKSSerialCommsCtrl::ReadRXChars(const uint8_t* data, size_t length) {
  int start = 0;
  int total = 0;
  size_t count = 0;
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(m_rxLock);
    // Bytes beyond the free space are dropped.
    count = std::min(length, m_RXBuffer.size() - static_cast<size_t>(m_rxWritePos));
    std::memcpy(m_RXBuffer.data() + m_rxWritePos, data, count);
    start = m_rxWritePos;
    m_rxWritePos += static_cast<int>(count);
    total = m_rxWritePos;
    if (count > 0) {
      m_rxArrived = true;
      m_rxLastArrival = Ticks::clock::now();
      wake = static_cast<uint32_t>(total) >= m_rxWanted;
    }
    // Posted under the lock, so whoever sees the bytes finds their notice
    // pending; posted also when a full buffer took nothing.
    m_HiddenFrame->PostBytesReceived(start, total);
  }
  if (wake) m_hRXEvent->Set();
}

void CKSSerialCommsCtrl::OnBytesReceived(int start, int total) {
  if (!HasEventSinks()) return;  // nobody listens: spare the copy
  std::vector<uint8_t> copy;
  {
    std::lock_guard<std::mutex> hold(m_rxLock);
    // The buffer as it is now, not as it was when the notification was posted.
    copy.assign(m_RXBuffer.begin(), m_RXBuffer.begin() + std::min<size_t>(static_cast<size_t>(total), m_RXBuffer.size()));
  }
  com::Variant args[] = {com::Variant::Bytes(copy), com::Variant(static_cast<int16_t>(start)),
                         com::Variant(static_cast<int16_t>(total))};
  FireEvent(EventId::OnReceive, args);
}

void CKSSerialCommsCtrl::Draw(QPainter& painter, const QRect& bounds) {
  painter.drawImage(bounds, SerialCommsToolboxBitmap());
}

void CKSSerialCommsCtrl::AboutBox() { ShowSerialCommsAbout(); }

}  // namespace kssc
