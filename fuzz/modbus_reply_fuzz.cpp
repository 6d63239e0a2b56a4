// Arbitrary bytes as the device's reply: the frame recogniser and the read
// decoding must never read or write outside their buffers, whatever arrives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/ReplyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyLine& line = ReplyLine::Get();
  CCommsManager& comms = line.comms;

  // The recogniser on its own, with the count it is given.
  std::array<uint8_t, CCommsManager::kBufferSize> buffer{};
  const size_t n = std::min(size, buffer.size());
  if (n > 0) std::memcpy(buffer.data(), data, n);
  auto count = static_cast<int16_t>(n);
  if (comms.IsReplyComplete(buffer, count) && (count < 5 || static_cast<size_t>(count) > n)) __builtin_trap();

  // A whole read against that reply: the first byte picks how many values.
  if (size == 0) return 0;
  line.link.reply = std::span<const uint8_t>(data + 1, size - 1);
  const auto values = static_cast<int16_t>(1 + data[0] % 70);
  CCommsManager::ValueArray out(values, QVariant(0));
  comms.ReadRegisters(1, static_cast<int16_t>(data[0]), values, out, true);
  // And the probe, which decodes the same reply in its own way.
  comms.EstablishDeviceByteOrderAndRegSize();
  return 0;
}
