#include "support/SimSerialLink.h"

#include <algorithm>

#include "support/FakeClock.h"
#include "support/InstrumentSim.h"

bool SimSerialLink::OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                             int16_t stopBits) {
  opens.push_back({portName, baudRate, dataBits, parity, stopBits});
  open = open || openResult;
  return open;
}

void SimSerialLink::ClosePort() {
  ++closeCalls;
  open = false;
}

bool SimSerialLink::FlushRXBuffer() {
  ++flushCalls;
  buffer_.clear();
  return true;
}

bool SimSerialLink::SendMessage(std::span<uint8_t> buffer, int16_t& length) {
  if (failSend) return false;
  if (!open || length <= 0) return true;
  const auto n = std::min<size_t>(static_cast<size_t>(length), buffer.size());
  const QByteArray request(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(n));
  qint64 due = nowMs_;
  for (const InstrumentSim::Chunk& c : sim_.Respond(request)) {
    due += c.delayMs;
    pending_.push_back({due, c.bytes});
  }
  std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
  Deliver(nowMs_);
  if (afterSend) afterSend();
  return true;
}

void SimSerialLink::Deliver(qint64 uptoMs) {
  while (!pending_.empty() && pending_.front().dueMs <= uptoMs) {
    buffer_ += pending_.front().bytes;
    pending_.pop_front();
    eventSet_ = true;
  }
}

int16_t SimSerialLink::GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) {
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  return static_cast<int16_t>(n);
}

int16_t SimSerialLink::ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) {
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)),
                           static_cast<qsizetype>(static_cast<uint16_t>(bytesToExtract)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  buffer_.remove(0, n);
  return static_cast<int16_t>(n);
}

void SimSerialLink::WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) {
  ++waitCalls;
  while (true) {
    bool timedOut = false;
    if (!eventSet_) {
      if (!pending_.empty() && pending_.front().dueMs - nowMs_ <= timeoutMs) {
        const qint64 step = pending_.front().dueMs - nowMs_;
        clock_.Advance(step);
        nowMs_ += step;
        Deliver(nowMs_);
      } else {
        clock_.Advance(timeoutMs);
        nowMs_ += timeoutMs;
        timedOut = true;
      }
    }
    eventSet_ = false;
    if (buffer_.size() >= minNumBytes || timedOut) return;
  }
}
