/*
 * Sizes, matches and classifies Modbus RTU replies in RXBuffer for CCommsManager, and sends its
 * requests. A reply's length comes from its function code and byte count. A frame is then checked
 * for its CRC, its sender's address, and whether it answers the request, including whether its
 * byte count fits word or 32-bit registers. What a failed wait leaves becomes an Outcome, which
 * Describe renders for the log.
 */
#include <algorithm>
#include <cstring>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

bool CCommsManager::IsReplyComplete(std::span<uint8_t> buffer, int16_t& count) const {
  if (count < 2 || static_cast<size_t>(count) > buffer.size()) return false;
  const uint8_t function = buffer[1];
  int16_t length = 0;
  // Exception replies (0x83, 0x90) are 5 bytes, a write echo 8, and a read 5 plus its byte count,
  // so byte count 4 makes 9. Fewer bytes than the length return false.
  if (count >= 5 && (function == 0x83 || function == 0x90)) {
    length = 5;
  } else if (count >= 8 && function == 0x10) {
    length = 8;
  } else if (count >= 5 && function == 3 && count >= buffer[2] + 5) {
    length = static_cast<int16_t>(buffer[2] + 5);
  } else {
    return false;
  }
  if (!CheckCRC(buffer, length)) return false;
  // Trims count to the frame, so bytes after it are dropped.
  count = length;
  return true;
}

// Before the byte count arrives, 5 is assumed. The wait is always at least count+1: 6 bytes of a
// read with byte count 8 wait for 13.
int16_t CCommsManager::BytesToAwait(std::span<const uint8_t> buffer, int16_t count) {
  int length = 5;
  if (count >= 3 && static_cast<size_t>(count) <= buffer.size()) {
    const uint8_t function = buffer[1];
    if (function == 0x10) length = 8;
    else if (function == 3) length = buffer[2] + 5;
  }
  // Bytes that make no complete reply wait for at least one more.
  return static_cast<int16_t>(std::max(length, count + 1));
}

bool CCommsManager::ReplyFromAddress(std::span<const uint8_t> request) const {
  return !request.empty() && (RXBuffer[0] == request.front() || (MovedAddress_ != 0 && RXBuffer[0] == MovedAddress_));
}

bool CCommsManager::FrameAnswers(std::span<const uint8_t> frame, int16_t length,
                                 std::span<const uint8_t> request) const {
  if (request.size() < 2 || length < 5 || frame.size() < 3) return false;
  // An exception carries the request's function with the high bit set and is accepted only at 5
  // bytes.
  if (frame[1] == (request[1] | 0x80)) return length == 5;
  if (frame[1] != request[1]) return false;
  if (request[1] == 3 && request.size() >= 8) {
    // Four bytes a 32-bit register or two a word, as the unit was found to
    // count; either while that is still being found.
    const int quantity = (request[4] << 8) | request[5];
    // An owed read sent before the unit's size changed has the old size's
    // count; the request in flight was sent in the size known now.
    const bool eitherSize = !RegSizeKnown_ || (SizesMixed() && !std::ranges::equal(request, InFlightRequest_));
    // With the size settled, quantity 2 needs byte count 8 for 32-bit registers (RegSize 1), or 4
    // for words.
    if (!eitherSize) return frame[2] == (RegSize == 1 ? 4 : 2) * quantity;
    return frame[2] == 2 * quantity || frame[2] == 4 * quantity;
  }
  // A write echo must be 8 bytes and repeat the start address and quantity in bytes 2 to 5.
  if (request[1] == 16 && request.size() >= 8)
    return length == 8 && frame.size() >= 6 && std::equal(request.begin() + 2, request.begin() + 6, frame.begin() + 2);
  return true;
}

// A read reply whose byte count fits the size not in use: with RegSize 1, quantity 2 expects 8, so
// a count of 4 means words.
bool CCommsManager::OtherSizeReply(std::span<const uint8_t> request, int16_t length) const {
  if (!RegSizeKnown_ || request.size() < 8 || request[1] != 3 || length < 5 || RXBuffer[1] != 3) return false;
  const int quantity = (request[4] << 8) | request[5];
  return RXBuffer[2] == (RegSize == 1 ? 2 : 4) * quantity;
}

int16_t CCommsManager::AnnouncedLength(std::span<const uint8_t> buffer, int16_t count) {
  if (count < 3 || static_cast<size_t>(count) > buffer.size()) return 0;
  const uint8_t function = buffer[1];
  if (function == 0x10) return 8;
  if (function == 3) return static_cast<int16_t>(buffer[2] + 5);
  // Any other function with the high bit set is sized as a 5-byte exception; 0 means the length is
  // unknown.
  return (function & 0x80) ? 5 : 0;
}

CCommsManager::Outcome CCommsManager::Unfinished(int16_t count) {
  if (count <= 0) return Outcome::NoReply;
  if (count >= 3) {
    const int16_t length = AnnouncedLength(RXBuffer, count);
    // No reply starts this way: a whole frame of another kind, or noise.
    if (length == 0) return CheckCRC(RXBuffer, count) ? Outcome::WrongReply : Outcome::BadCrc;
    // A known length not yet reached is a cut-short reply. A complete frame that still arrived
    // here failed the match, so its CRC decides between a wrong reply and a bad one.
    if (count < length) return Outcome::CutShort;
    return CheckCRC(RXBuffer, length) ? Outcome::WrongReply : Outcome::BadCrc;
  }
  return Outcome::CutShort;
}

QString CCommsManager::Result::Describe() const {
  switch (outcome) {
    case Outcome::Done: return QStringLiteral("done");
    case Outcome::NoReply: return QStringLiteral("no reply");
    case Outcome::BadCrc: return QStringLiteral("bad CRC");
    case Outcome::CutShort: return QStringLiteral("cut short");
    case Outcome::OtherAddress: return QStringLiteral("reply from another address");
    case Outcome::WrongReply: return QStringLiteral("wrong reply");
    case Outcome::Exception: return QStringLiteral("exception %1").arg(exceptionCode);
    case Outcome::DeviceGone:
      return QStringLiteral("device gone: ") + QString::fromLocal8Bit(std::strerror(deviceError));
    case Outcome::NotSent: return QStringLiteral("not sent");
  }
  return {};
}

// A null link counts as no error; a nonzero code is kept in DeviceGone_ for later calls to report.
bool CCommsManager::NoteDeviceError(SerialLink* control) {
  const int error = control ? control->DeviceError() : 0;
  if (error == 0) return false;
  DeviceGone_ = error;
  return true;
}

bool CCommsManager::Transmit(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool ok = IsPortOpen() && iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  if (!ok) return false;
  // Values read beside an earlier read answer only the read right after it.
  spare_ = {};
  SerialLink* control = Control();
  // Stale received bytes are flushed first so they cannot be taken as this request's reply. A
  // failed flush sends nothing.
  if (!control || !control->FlushRXBuffer()) return false;
  int16_t length = iLength;
  if (control->SendMessage(byMessage, length)) return true;
  NoteDeviceError(control);
  return false;
}

