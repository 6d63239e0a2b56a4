// Arbitrary bytes as the answer to the background passes' probe of a unit
// that stopped answering: the probe's reply is looked for later, in the
// buffer as the next pass finds it. It must never read or write outside its
// buffers, and only a whole frame from that unit counts it as answering.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/ReplyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyLine& line = ReplyLine::Get();
  CCommsManager& comms = line.comms;
  if (size == 0) return 0;
  // First byte: the unit probed (1 to 8) and, in bit 7, whether the reply is
  // looked for by the user's own read (which waits for it) rather than by
  // the next background pass.
  const uint8_t control = data[0];
  const auto slave = static_cast<uint8_t>(1 + control % 8);
  CCommsManager::ValueArray out(2, QVariant(0));
  // Passes that hear nothing: the unit counts as silent.
  line.link.reply = {};
  for (int passes = 0; passes < CCommsManager::kSilentPasses; ++passes) {
    CCommsManager::Background pass(comms);
    comms.ReadRegisters(slave, 100, 2, out, true);
  }
  if (comms.IsAnswering(slave)) __builtin_trap();
  {
    // The next pass sends the probe, which this time gets the reply.
    CCommsManager::Background pass(comms);
    line.link.reply = std::span<const uint8_t>(data + 1, size - 1);
    comms.UserActed();
    const int sent = line.link.sent;
    if (comms.ReadRegisters(slave, 100, 2, out, true)) __builtin_trap();
    if (line.link.sent != sent + 1 || line.link.request.size() != 8 || line.link.request[0] != slave) __builtin_trap();
  }
  // Whoever looks next settles the probe.
  int16_t length = static_cast<int16_t>(std::min<size_t>(size - 1, 512));
  std::array<uint8_t, CCommsManager::kBufferSize> copy{};
  std::copy(data + 1, data + 1 + length, copy.begin());
  const bool whole = length > 2 && comms.IsReplyComplete(copy, length);
  if (control & 0x80) {
    comms.ReadRegisters(slave, 100, 2, out, true);
  } else {
    CCommsManager::Background pass(comms);
    comms.ReadRegisters(slave, 100, 2, out, true);
    if (comms.IsAnswering(slave) && !(whole && data[1] == slave)) __builtin_trap();
  }
  return 0;
}
