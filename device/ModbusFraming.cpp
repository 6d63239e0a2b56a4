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
  count = length;
  return true;
}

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

bool CCommsManager::ReplyAnswers(std::span<const uint8_t> request, int16_t length) const {
  if (request.size() < 2 || length < 5) return false;
  if (RXBuffer[1] == (request[1] | 0x80)) return length == 5;
  if (RXBuffer[1] != request[1]) return false;
  if (request[1] == 3 && request.size() >= 8) {
    // Two bytes a word, or four a 32-bit register: the two ways a unit counts the quantity.
    const int quantity = (request[4] << 8) | request[5];
    return RXBuffer[2] == 2 * quantity || RXBuffer[2] == 4 * quantity;
  }
  if (request[1] == 16 && request.size() >= 8)
    return length == 8 && std::equal(request.begin() + 2, request.begin() + 6, RXBuffer.begin() + 2);
  return true;
}

int16_t CCommsManager::AnnouncedLength(std::span<const uint8_t> buffer, int16_t count) {
  if (count < 3 || static_cast<size_t>(count) > buffer.size()) return 0;
  const uint8_t function = buffer[1];
  if (function == 0x10) return 8;
  if (function == 3) return static_cast<int16_t>(buffer[2] + 5);
  return (function & 0x80) ? 5 : 0;
}

CCommsManager::Outcome CCommsManager::Unfinished(int16_t count) {
  if (count <= 0) return Outcome::NoReply;
  if (count >= 3) {
    const int16_t length = AnnouncedLength(RXBuffer, count);
    // No reply starts this way: a whole frame of another kind, or noise.
    if (length == 0) return CheckCRC(RXBuffer, count) ? Outcome::WrongReply : Outcome::BadCrc;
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

bool CCommsManager::NoteDeviceError(SerialLink* control) {
  const int error = control ? control->DeviceError() : 0;
  if (error == 0) return false;
  DeviceGone_ = error;
  return true;
}

bool CCommsManager::Transmit(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool ok = gPortOpen && iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  if (!ok) return false;
  SerialLink* control = Control();
  if (!control || !control->FlushRXBuffer()) return false;
  int16_t length = iLength;
  if (control->SendMessage(byMessage, length)) return true;
  NoteDeviceError(control);
  return false;
}

void CCommsManager::AwaitBytes(SerialLink* control, int16_t wanted, qint64 ms) {
  // The control's wait blocks until that many bytes are buffered or `ms`
  // pass without a byte. With a reply-wait hook it is cut in slices and the
  // windows paint between them.
  const qint64 slice = replyWaitHook_ && InReplyWait_ ? kReplyWaitSliceMs : ms;
  Clock::Wait(std::min(slice, ms),
              [control, wanted](qint64 real) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(real)); });
}

bool CCommsManager::ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength) {
  LastAttempt_ = Outcome::NotSent;
  // One transaction at a time: a window event let through during a reply
  // wait must not start another on the same line.
  if (InReplyWait_) return false;
  if (DeviceGone_ != 0) {
    LastAttempt_ = Outcome::DeviceGone;
    return false;
  }
  InReplyWait_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{InReplyWait_};
  const bool validLength = iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  const std::span<const uint8_t> request = validLength ? byMessage.first(static_cast<size_t>(iLength)) : byMessage.first(0);
  SettleProbe(true);
  if (validLength) {
    SettleLateReplies();
    AwaitQuietAfterSilence(request);
    if (!std::ranges::equal(request, LastRequest_)) {
      Unanswered_ = 0;
      LastRequest_.assign(request.begin(), request.end());
    }
  }
  if (!Transmit(byMessage, iLength)) {
    if (DeviceGone_ != 0) LastAttempt_ = Outcome::DeviceGone;
    return false;
  }
  SerialLink* control = Control();
  // Elapsed time comes from the monotonic clock, so an attempt that spans
  // midnight still gets its full second.
  const qint64 t0 = Clock::MonotonicMs();
  bool complete = false;
  int16_t count = 0;
  int16_t wanted = 5;  // the shortest reply
  int16_t seen = 0;        // the bytes counted at the last look
  qint64 lastByteMs = t0;  // when that count last grew
  // A reply costs two wake-ups: its header, then the rest. One reading of
  // the clock per wait: the elapsed time counts the waits, as a single long
  // wait would. The attempt ends early when no more bytes can make the reply
  // whole: the length its header gives has come and failed the check, or the
  // bytes stopped coming for kByteTimeoutMs.
  for (qint64 waited = 0; waited < kReplyWaitMs; waited = Clock::MonotonicMs() - t0) {
    if (count != seen) {
      seen = count;
      lastByteMs = t0 + waited;
    }
    const qint64 silentMs = t0 + waited - lastByteMs;
    if (count > 0 && silentMs >= kByteTimeoutMs) break;  // cut short
    const qint64 ms = count > 0 ? std::min(kReplyWaitMs - waited, kByteTimeoutMs - silentMs) : kReplyWaitMs - waited;
    AwaitBytes(control, wanted, ms);
    if (NoteDeviceError(control)) {
      LastAttempt_ = Outcome::DeviceGone;
      return false;
    }
    count = control->GetCurrentRXBufferContents(RXBuffer, 512);
    if (count > 2) complete = IsReplyComplete(RXBuffer, count);
    if (complete) break;
    const int16_t announced = AnnouncedLength(RXBuffer, count);
    if (announced > 0 && count >= announced) break;  // a whole frame that failed its check
    wanted = BytesToAwait(RXBuffer, count);
    if (replyWaitHook_) replyWaitHook_();
  }
  const bool answers = complete && RXBuffer[0] == request.front() && ReplyAnswers(request, count);
  if (!answers) {
    if (!complete) {
      LastAttempt_ = Unfinished(count);
    } else if (RXBuffer[0] != request.front()) {
      LastAttempt_ = Outcome::OtherAddress;
    } else {
      ++RepliesReceived_;  // the unit answered, if not this request
      LastAttempt_ = Outcome::WrongReply;
    }
    if (count > 0) {
      AwaitQuietLine();
    } else {
      if (Unanswered_++ == 0) UnansweredSinceMs_ = t0;
      SilentSince_ = Clock::MonotonicMs();
      SilentRequest_.assign(request.begin(), request.end());
    }
    return false;
  }
  ++RepliesReceived_;
  const qint64 arrived = Clock::MonotonicMs();
  if (Unanswered_ > 0) {
    // The reply may be the first silent attempt's, as late as that: the
    // later attempts' replies may follow, each as late, a unit answering one
    // request at a time. The next transaction looks for them first.
    const qint64 lateness = arrived - UnansweredSinceMs_;
    LateReplies_ = Unanswered_;
    LateUntilMs_ = arrived + Unanswered_ * (lateness + lateness / 4) + kQuietMs;
    Unanswered_ = 0;
  }
  LastAttempt_ = Outcome::Done;
  LastExceptionCode_ = (RXBuffer[1] & 0x80) ? RXBuffer[2] : 0;
  RXLength = control->ExtractRXResponse(RXBuffer, 512, count);
  return true;
}

void CCommsManager::SettleLateReplies() {
  if (LateReplies_ == 0) return;
  SerialLink* control = gPortOpen ? Control() : nullptr;
  if (!control) {
    LateReplies_ = 0;
    return;
  }
  int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
  while (LateReplies_ > 0) {
    int16_t length = count;
    if (count > 2 && IsReplyComplete(LineBuffer, length)) {
      // A late reply: dropped.
      control->ExtractRXResponse(LineBuffer, 512, length);
      --LateReplies_;
      count = control->GetCurrentRXBufferContents(LineBuffer, 512);
      continue;
    }
    const qint64 left = LateUntilMs_ - Clock::MonotonicMs();
    if (left <= 0) break;
    AwaitBytes(control, BytesToAwait(LineBuffer, count), left);
    if (NoteDeviceError(control)) break;
    count = control->GetCurrentRXBufferContents(LineBuffer, 512);
    if (replyWaitHook_ && InReplyWait_) replyWaitHook_();
  }
  LateReplies_ = 0;
  if (DeviceGone_ == 0 && count > 0) AwaitQuietLine();
}

void CCommsManager::AwaitQuietAfterSilence(std::span<const uint8_t> request) {
  if (SilentSince_ < 0) return;
  const bool sameRequest = std::ranges::equal(request, SilentRequest_);
  if (sameRequest) return;
  const qint64 quietFor = Clock::MonotonicMs() - SilentSince_;
  SilentSince_ = -1;
  SilentRequest_.clear();
  if (!gPortOpen || !Control()) return;
  // The rest of the quiet check, for a reply that began just after its
  // attempt gave up; a pause since then (the sweep's) has covered it.
  if (quietFor < kQuietMs) AwaitQuietLine(kQuietMs - quietFor);
}

void CCommsManager::AwaitQuietLine(qint64 firstWaitMs) {
  SerialLink* control = Control();
  int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
  // A reply that comes after its attempt gave up is still arriving, or about
  // to: wait until the line has been quiet a while, then drop what came, so
  // that it is never taken as the answer to the next request. Bounded, so
  // that a line that never stops chattering cannot hold the program.
  for (int i = 0; i < kQuietChecks; ++i) {
    const int16_t wanted = static_cast<int16_t>(count + 1);
    Clock::Wait(i == 0 ? firstWaitMs : kQuietMs, [control, wanted](qint64 ms) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(ms)); });
    const int16_t now = control->GetCurrentRXBufferContents(LineBuffer, 512);
    if (now == count) break;
    count = now;
  }
  control->FlushRXBuffer();
}
