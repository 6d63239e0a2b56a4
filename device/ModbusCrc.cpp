#include "device/CCommsManager.h"

namespace {
// The Modbus CRC-16 lookup tables (initial value 0xFFFF, reflected polynomial
// 0xA001), split into the byte that the high-order table chain yields and its
// companion, exactly as the Modbus serial-line guide publishes them.
struct CrcTables {
  std::array<uint8_t, 256> hi{};
  std::array<uint8_t, 256> lo{};
};

constexpr CrcTables MakeCrcTables() {
  CrcTables t;
  for (int i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int step = 0; step < 8; ++step) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : (c >> 1);
    t.hi[i] = static_cast<uint8_t>(c & 0xFF);
    t.lo[i] = static_cast<uint8_t>(c >> 8);
  }
  return t;
}

constexpr CrcTables kCrcTables = MakeCrcTables();
static_assert(kCrcTables.hi[1] == 0xC1 && kCrcTables.hi[255] == 0x40);
static_assert(kCrcTables.lo[1] == 0xC0 && kCrcTables.lo[255] == 0x40);
}  // namespace

bool CCommsManager::Init() {
  CRCHi = kCrcTables.hi;
  CRCLo = kCrcTables.lo;
  SlaveAddress = 1;
  ByteOrder = 0;
  RegSize = 0;
  return true;
}

void CCommsManager::AppendCRC(std::span<uint8_t> buffer, int16_t n) const {
  if (n < 0 || static_cast<size_t>(n) + 1 >= buffer.size()) return;
  uint8_t a = 0xFF;
  uint8_t b = 0xFF;
  for (int k = 0; k < n; ++k) {
    const uint8_t i = buffer[k] ^ a;
    a = b ^ CRCHi[i];
    b = CRCLo[i];
  }
  buffer[n] = a;
  buffer[n + 1] = b;
}

bool CCommsManager::CheckCRC(std::span<uint8_t> buffer, int16_t n) const {
  if (n < 2 || static_cast<size_t>(n) > buffer.size()) return false;
  const uint8_t keptHi = buffer[n - 2];
  const uint8_t keptLo = buffer[n - 1];
  AppendCRC(buffer, static_cast<int16_t>(n - 2));
  const bool good = buffer[n - 2] == keptHi && buffer[n - 1] == keptLo;
  // Leave the frame as received, so a failed check does not alter the reply.
  buffer[n - 2] = keptHi;
  buffer[n - 1] = keptLo;
  return good;
}
