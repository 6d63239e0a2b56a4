// Arbitrary bytes as the answer to a message of the direct message window:
// the window's transaction must never read or write outside its buffers,
// and what it shows is exactly the reply frame it took: its bytes without
// the checksum, then the checksum's two bytes.
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/ReplyLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplyLine& line = ReplyLine::Get();
  CCommsManager& comms = line.comms;
  if (size == 0) return 0;
  // First byte: the message typed (a read, a write, an unknown function,
  // one byte) and, in bit 7, whether it is typed in hexadecimal.
  static const char* const kMessages[][2] = {
      {"1, 3, 0, 47, 0, 2", "01, 03, 00, 2F, 00, 02"},
      {"1, 16, 0, 5, 0, 2, 4, 0, 0, 0, 1", "01, 10, 00, 05, 00, 02, 04, 00, 00, 00, 01"},
      {"1, 99, 1", "01, 63, 01"},
      {"7", "07"},
  };
  const uint8_t control = data[0];
  const bool hex = (control & 0x80) != 0;
  const QString text = QString::fromLatin1(kMessages[control % 4][hex ? 1 : 0]);
  line.link.reply = std::span<const uint8_t>(data + 1, size - 1);
  QVariant response;
  uint8_t txHi = 0, txLo = 0, rxHi = 0, rxLo = 0;
  if (!comms.SendModbusMessageFromText(text, hex, response, txHi, txLo, rxHi, rxLo)) __builtin_trap();
  if (response.isNull()) return 0;
  const int length = comms.RXLengthValue();
  const std::span<const uint8_t> frame(comms.RXBufferBytes().data(), static_cast<size_t>(length));
  if (length < 5 || !GoodFrame(comms, frame)) __builtin_trap();
  if (rxHi != frame[length - 2] || rxLo != frame[length - 1]) __builtin_trap();
  const QStringList shown = response.toString().split(QStringLiteral(", "));
  if (shown.size() != length - 2) __builtin_trap();
  for (int i = 0; i < length - 2; ++i)
    if (shown[i].toUInt(nullptr, hex ? 16 : 10) != frame[i]) __builtin_trap();
  return 0;
}
