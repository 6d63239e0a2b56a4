#include "device/DatabaseComms.h"

#include "app/Globals.h"
#include "platform/Auxlib.h"

// Until the Modbus master is wired in, the port counts as closed and the
// packing is done here with the same rules the master uses.
namespace DatabaseComms {

namespace {
int32_t Image(const QVariant& v) { return static_cast<int32_t>(static_cast<uint32_t>(v.toLongLong())); }
}  // namespace

bool IsOnline() { return false; }

bool ReadRegisters(int16_t, int16_t, QVariantList&) { return false; }

bool WriteRegisters(int16_t, int16_t, const QVariantList&) { return false; }

float BufferValueToFloat(const QVariantList& buffer, int16_t iIndex) {
  float value = 0;
  Auxlib::InternalToFloat(Image(buffer[iIndex]), value);
  return value;
}

void FloatToBufferValue(float value, QVariantList& buffer, int16_t iIndex) {
  int32_t image = 0;
  Auxlib::FloatToInternal(value, image);
  buffer[iIndex] = image;
}

QString BufferValuesToString(const QVariantList& buffer, int16_t iStartIndex, int16_t n) {
  QByteArray bytes;
  for (int i = 0; i < n; ++i) {
    const auto v = static_cast<uint32_t>(Image(buffer[iStartIndex + i]));
    for (int b = 0; b < 4; ++b) bytes.append(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  return QString::fromLatin1(bytes);
}

void StringToBufferValues(QString text, QVariantList& buffer, int16_t iStartIndex, int16_t n) {
  const int chars = 4 * n;
  if (text.size() < chars) text += QString(chars - text.size(), QLatin1Char(' '));
  const QByteArray bytes = text.left(chars).toLatin1();
  for (int i = 0; i < n; ++i) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(bytes[4 * i + b]);
    buffer[iStartIndex + i] = static_cast<int32_t>(v);
  }
}

}  // namespace DatabaseComms
