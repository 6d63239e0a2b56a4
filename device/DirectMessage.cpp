/*
 * Sends a Modbus message the user typed as comma-separated decimal or hexadecimal bytes. The bytes
 * are checked and copied into the transmit buffer, and a CRC is appended. The reply's data bytes
 * come back as text and its CRC as two bytes. Bad input shows a message box and returns false;
 * once the message has been sent, the function returns true whether or not it is answered.
 */
#include "device/CCommsManager.h"
#include "device/CTextManager.h"
#include "platform/Dialogs.h"

namespace {
const QString kDataError = QStringLiteral("Data Error");

// A typed byte: its value, or -1 when the token is not a byte.
int TokenByte(const QString& token, bool hex) {
  if (!(hex ? CTextManager::IsHexInteger(token) : CTextManager::IsInteger(token))) return -1;
  bool ok = false;
  const qulonglong value = token.toULongLong(&ok, hex ? 16 : 10);
  // Values above 255 are rejected, and the ok flag catches overflow of very long digit strings.
  return ok && value <= 255 ? static_cast<int>(value) : -1;
}

QString FormatBytes(std::span<const uint8_t> bytes, bool hex) {
  QStringList parts;
  for (const uint8_t b : bytes)
    parts << (hex ? QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper() : QString::number(b));
  return parts.join(QStringLiteral(", "));
}
}  // namespace

bool CCommsManager::SendModbusMessageFromText(const QString& strText, bool bIsHex, QVariant& rstrResponse,
                                              uint8_t& rbyTXCRCHi, uint8_t& rbyTXCRCLo, uint8_t& rbyRXCRCHi,
                                              uint8_t& rbyRXCRCLo) {
  // Room for the message and its two CRC bytes.
  constexpr int kMaxMessageBytes = kBufferSize - 2;
  int count = 0;
  QString rest = strText;
  while (!rest.isEmpty()) {
    QString token;
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0) {
      token = rest.left(comma).trimmed();
      rest = rest.mid(comma + 1);
    } else {
      // The last token has every space removed rather than just being trimmed, so a final "1 2"
      // reads as 12.
      token = rest;
      token.remove(QLatin1Char(' '));
      rest.clear();
    }
    if (token.isEmpty()) {
      Dialogs::MsgBox(QStringLiteral("Missing byte in message."), Msg::Exclamation, kDataError);
      return false;
    }
    const int value = TokenByte(token, bIsHex);
    if (value < 0) {
      Dialogs::MsgBox(bIsHex ? QStringLiteral("Error in hex byte in message.") : QStringLiteral("Error in byte in message."),
                      Msg::Exclamation, kDataError);
      return false;
    }
    // Checked before the byte is stored, so at most kBufferSize - 2 bytes are kept and the CRC's
    // two bytes still fit.
    if (count >= kMaxMessageBytes) {
      Dialogs::MsgBox(QStringLiteral("Message too long: at most %1 bytes.").arg(kMaxMessageBytes), Msg::Exclamation,
                      kDataError);
      return false;
    }
    TXBuffer[count++] = static_cast<uint8_t>(value);
  }
  AppendCRC(TXBuffer, static_cast<int16_t>(count));
  // The checksum that went out is known whatever comes back.
  rbyTXCRCHi = TXBuffer[count];
  rbyTXCRCLo = TXBuffer[count + 1];
  const bool answered = ModbusSendMessage(TXBuffer, static_cast<int16_t>(count + 2));
  // Records the outcome as Done when the message is answered, otherwise as the attempt's own
  // outcome; the device error is carried only for DeviceGone.
  LastResult_ = {answered ? Outcome::Done : LastAttempt_, 0, LastAttempt_ == Outcome::DeviceGone ? DeviceGone_ : 0, {}};
  TellOfDeviceGone();
  // A reply shorter than the two CRC bytes leaves the response and the received CRC untouched.
  if (!answered || RXLength < 2) return true;
  const int dataLength = RXLength - 2;
  rstrResponse = FormatBytes(std::span<const uint8_t>(RXBuffer.data(), dataLength), bIsHex);
  rbyRXCRCHi = RXBuffer[RXLength - 2];
  rbyRXCRCLo = RXBuffer[RXLength - 1];
  return true;
}
