// Arbitrary bytes as the device's reply: the frame recogniser and the read
// decoding must never read or write outside their buffers, whatever arrives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

namespace {
// Every look at the time moves it on by half a second, so an attempt that
// never completes ends after two polls instead of a real second.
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

// A line whose receive buffer always holds the fuzz input.
class ReplyLink : public SerialLink {
 public:
  std::span<const uint8_t> reply;

  bool OpenPort(const QString&, int32_t, int16_t, const QString&, int16_t) override { return true; }
  void ClosePort() override {}
  bool FlushRXBuffer() override { return true; }
  bool SendMessage(std::span<uint8_t>, int16_t&) override { return true; }
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) override {
    return Copy(buffer, static_cast<uint16_t>(bufferLength));
  }
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) override {
    return Copy(buffer, std::min(static_cast<uint16_t>(bufferLength), static_cast<uint16_t>(bytesToExtract)));
  }
  void WaitForResponseBytes(int16_t, int32_t) override {}

 private:
  int16_t Copy(std::span<uint8_t> buffer, size_t limit) {
    const size_t n = std::min({limit, reply.size(), buffer.size()});
    std::memcpy(buffer.data(), reply.data(), n);
    return static_cast<int16_t>(n);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SteppingClock clock;
  static ReplyLink link;
  static CCommsManager comms = [] {
    CCommsManager c;
    c.Init();
    c.SetControlProvider([] { return &link; });
    return c;
  }();
  Clock::SetSource(&clock);
  gPortOpen = true;

  // The recogniser on its own, with the count it is given.
  std::array<uint8_t, CCommsManager::kBufferSize> buffer{};
  const size_t n = std::min(size, buffer.size());
  std::memcpy(buffer.data(), data, n);
  auto count = static_cast<int16_t>(n);
  if (comms.IsReplyComplete(buffer, count) && (count < 5 || static_cast<size_t>(count) > n)) __builtin_trap();

  // A whole read against that reply: the first byte picks how many values.
  if (size == 0) return 0;
  link.reply = std::span<const uint8_t>(data + 1, size - 1);
  const auto values = static_cast<int16_t>(1 + data[0] % 70);
  CCommsManager::ValueArray out(values, QVariant(0));
  comms.ReadRegisters(1, static_cast<int16_t>(data[0]), values, out, true);
  // And the probe, which decodes the same reply in its own way.
  comms.EstablishDeviceByteOrderAndRegSize();
  return 0;
}
