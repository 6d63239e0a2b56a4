#pragma once
// How a device of a given register format puts things on the wire, for tests
// that assert exact request and reply bytes in all four formats.
#include <QByteArray>
#include <algorithm>
#include <cstdint>

struct Format {
  const char* name;
  bool registers32;
  bool littleEndian;
};

// The four data bytes of a value in the device's byte order.
inline QByteArray WireBytes(uint32_t v, bool littleEndian) {
  QByteArray b = QByteArray::fromHex(QByteArray::number(v, 16).rightJustified(8, '0'));
  if (littleEndian) std::reverse(b.begin(), b.end());
  return b;
}

// The quantity field of a request for n values: 16-bit devices count words.
inline QByteArray QuantityField(int n, bool registers32) {
  return QByteArray::fromHex(QByteArray::number(registers32 ? n : 2 * n, 16).rightJustified(4, '0'));
}
