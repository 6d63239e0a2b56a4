#pragma once
// The line of the Modbus targets: every request is answered with the same
// bytes (the fuzz input), which the receive buffer holds from the request
// on until it is flushed; time moves on by half a second at every look, so
// a reply wait that never completes ends after two looks.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Clock.h"

class SteppingClock : public ClockSource {
 public:
  QDateTime Now() override {
    now_ = now_.addMSecs(500);
    return now_;
  }
  qint64 MonotonicMs() override { return mono_ += 500; }

 private:
  QDateTime now_{QDate(2026, 1, 1), QTime(12, 0)};
  qint64 mono_ = 0;
};

class ReplyLink : public SerialLink {
 public:
  // What the unit answers to every request from now on.
  std::span<const uint8_t> reply;
  // The last request sent, and how many were sent.
  std::vector<uint8_t> request;
  int sent = 0;

  bool OpenPort(const QString&, int32_t, int16_t, const QString&, int16_t) override { return true; }
  void ClosePort() override {}
  bool FlushRXBuffer() override {
    buffered_ = {};
    return true;
  }
  bool SendMessage(std::span<uint8_t> message, int16_t& length) override {
    const size_t n = std::min(message.size(), static_cast<size_t>(std::max<int16_t>(length, 0)));
    request.assign(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(n));
    ++sent;
    buffered_ = reply;
    return true;
  }
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) override {
    return Copy(buffer, static_cast<uint16_t>(bufferLength));
  }
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) override {
    const int16_t n = Copy(buffer, std::min(static_cast<uint16_t>(bufferLength), static_cast<uint16_t>(bytesToExtract)));
    buffered_ = buffered_.subspan(static_cast<size_t>(n));
    return n;
  }
  void WaitForResponseBytes(int16_t, int32_t) override {}
  // The reply is there the instant the request is sent.
  bool KeepsLineTime() const override { return false; }

 private:
  int16_t Copy(std::span<uint8_t> buffer, size_t limit) {
    const size_t n = std::min({limit, buffered_.size(), buffer.size(), size_t{512}});
    if (n > 0) std::memcpy(buffer.data(), buffered_.data(), n);
    return static_cast<int16_t>(n);
  }
  std::span<const uint8_t> buffered_;
};

// Whether the bytes are a whole frame with a good checksum.
inline bool GoodFrame(const CCommsManager& comms, std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || bytes.size() > CCommsManager::kBufferSize) return false;
  std::array<uint8_t, CCommsManager::kBufferSize> copy{};
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  return comms.CheckCRC(copy, static_cast<int16_t>(bytes.size()));
}

// One comms manager on that line, made once; each input starts it afresh
// (every unit answering, nothing kept to write) on an open port.
struct ReplyLine {
  SteppingClock clock;
  ReplyLink link;
  CCommsManager comms;

  static ReplyLine& Get() {
    static ReplyLine* line = [] {
      QuietDialogs();
      gErrorLogPath.clear();
      auto* l = new ReplyLine;
      l->comms.Init();
      l->comms.SetControlProvider([l] { return &l->link; });
      return l;
    }();
    Clock::SetSource(&line->clock);
    gPortOpen = true;
    line->link.reply = {};
    line->link.FlushRXBuffer();
    line->comms.ForgetSilence();
    return *line;
  }
};
