// Arbitrary bytes as the device's answer to a register write, in a command
// of the user's or in a background pass: the write must never read or write
// outside its buffers, and counts as done only on a whole write echo (eight
// bytes, function 16, a good checksum).
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/ReplyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyLine& line = ReplyLine::Get();
  CCommsManager& comms = line.comms;
  if (size == 0) return 0;
  // First byte: how many values (1 to 8), the register (its low seven bits:
  // 49 is the write whose failure passes quietly), bit 7 a background pass.
  const uint8_t control = data[0];
  line.link.reply = std::span<const uint8_t>(data + 1, size - 1);
  const auto values = static_cast<int16_t>(1 + control % 8);
  const auto reg = static_cast<int16_t>(control & 0x7F);
  const CCommsManager::ValueArray in(values, QVariant(0x12345678));
  bool written = false;
  if (control & 0x80) {
    CCommsManager::Background pass(comms);
    written = comms.WriteRegisters(1, reg, values, in);
  } else {
    written = comms.WriteRegisters(1, reg, values, in);
  }
  const std::span<const uint8_t> echo(comms.RXBufferBytes().data(), 8);
  if (written && (comms.RXLengthValue() != 8 || echo[1] != 0x10 || !GoodFrame(comms, echo))) __builtin_trap();
  // A unit that answered the write, with its echo or an exception, is no
  // silent unit; bytes that answer nothing (another address, another reply)
  // are no answer.
  const bool answered = written || comms.LastResult().outcome == CCommsManager::Outcome::Exception;
  if (answered && !comms.IsAnswering(1)) __builtin_trap();
  // Whatever came, the next request goes out on a line drained of it.
  comms.WriteRegisters(1, reg, values, in);
  return 0;
}
