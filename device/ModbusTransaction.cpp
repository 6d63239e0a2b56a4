#include <algorithm>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

bool CCommsManager::ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool validLength = iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  Exchange exchange{validLength ? byMessage.first(static_cast<size_t>(iLength)) : byMessage.first(0)};
  const bool answered = SendAttempt(exchange) == Heard::Reply;
  if (!answered) OweStrayReplies(exchange);
  return answered;
}

CCommsManager::Heard CCommsManager::SendAttempt(Exchange& exchange) {
  LastAttempt_ = Outcome::NotSent;
  // One transaction at a time: a window event let through during a reply
  // wait must not start another on the same line.
  if (InReplyWait_) return Heard::Failed;
  if (DeviceGone_ != 0) {
    LastAttempt_ = Outcome::DeviceGone;
    return Heard::Failed;
  }
  InReplyWait_ = true;
  struct WaitEnds {
    CCommsManager& comms;
    ~WaitEnds() {
      comms.InReplyWait_ = false;
      if (comms.replyWaitEndHook_) comms.replyWaitEndHook_();
    }
  } waitEnds{*this};
  const std::span<uint8_t> request = exchange.request;
  PrepareLine(request);
  // Read before the write, so that the request cannot have started sooner.
  SerialLink* link = IsPortOpen() ? Control() : nullptr;
  const qint64 writeMs = link && link->KeepsLineTime() ? Clock::MonotonicMs() : -1;
  if (!Transmit(request, static_cast<int16_t>(request.size()))) {
    if (DeviceGone_ != 0) LastAttempt_ = Outcome::DeviceGone;
    return Heard::Failed;
  }
  SerialLink* control = Control();
  // Elapsed time comes from the monotonic clock, so an attempt that spans
  // midnight still gets its full second.
  const qint64 sentMs = Clock::MonotonicMs();
  bool complete = false;
  int16_t count = AwaitReply(control, sentMs, 0, complete);
  if (count < 0) {
    LastAttempt_ = Outcome::DeviceGone;
    return Heard::Failed;
  }
  LastAttempt_ = JudgeReply(request, count, complete);
  if (LastAttempt_ != Outcome::Done) {
    if (count > 0)
      AwaitQuietLine();
    else
      SettleSilentAttempt(exchange, sentMs);
    return Heard::Failed;
  }
  exchange.replied = true;
  if (StartedTooEarly(writeMs, request.size(), count) || FollowedByAnotherFrame(control, count)) {
    // The line is out of step: this reply may be an earlier request's.
    LastAttempt_ = Outcome::WrongReply;
    AwaitQuietLine();
    owes_.strayReplies = 0;
    return Heard::OutOfStep;
  }
  SettleAnsweredAfterSilence(exchange);
  LastExceptionCode_ = (RXBuffer[1] & 0x80) ? RXBuffer[2] : 0;
  RXLength = control->ExtractRXResponse(RXBuffer, 512, count);
  return Heard::Reply;
}

// What an earlier transaction left on the line is dealt with before this
// request goes out: a probe's reply, replies owed to silent attempts, the
// rest of a quiet check, bytes nobody asked for.
void CCommsManager::PrepareLine(std::span<const uint8_t> request) {
  SettleProbe(true);
  if (request.empty()) return;
  SettleLateReplies();
  AwaitQuietAfterSilence(request);
  SerialLink* control = IsPortOpen() ? Control() : nullptr;
  // Bytes waiting before a request are a reply to none of ours that is
  // still coming: let the line fall quiet, then drop them.
  if (control && DeviceGone_ == 0 && control->GetCurrentRXBufferContents(LineBuffer, 512) > 0) AwaitQuietLine();
}

int16_t CCommsManager::AwaitReply(SerialLink* control, qint64 sentMs, qint64 waitedMs, bool& complete) {
  complete = false;
  int16_t count = 0;
  int16_t wanted = 5;  // the shortest reply
  int16_t seen = 0;              // the bytes counted at the last look
  qint64 lastByteMs = sentMs;    // when that count last grew
  // A reply costs two wake-ups: its header, then the rest. One reading of
  // the clock per wait: the elapsed time counts the waits, as a single long
  // wait would. The attempt ends early when no more bytes can make the reply
  // whole: the length its header gives has come and failed the check, or the
  // bytes stopped coming for kByteTimeoutMs.
  for (qint64 waited = waitedMs; waited < kReplyWaitMs; waited = Clock::MonotonicMs() - sentMs) {
    if (count != seen) {
      seen = count;
      lastByteMs = sentMs + waited;
    }
    const qint64 silentMs = sentMs + waited - lastByteMs;
    if (count > 0 && silentMs >= kByteTimeoutMs) break;  // cut short
    const qint64 ms = count > 0 ? std::min(kReplyWaitMs - waited, kByteTimeoutMs - silentMs) : kReplyWaitMs - waited;
    AwaitBytes(control, wanted, ms);
    if (NoteDeviceError(control)) return -1;
    count = control->GetCurrentRXBufferContents(RXBuffer, 512);
    if (count > 2) complete = IsReplyComplete(RXBuffer, count);
    if (complete) break;
    const int16_t announced = AnnouncedLength(RXBuffer, count);
    if (announced > 0 && count >= announced) break;  // a whole frame that failed its check
    wanted = BytesToAwait(RXBuffer, count);
    LetWindowsPaint();
  }
  return count;
}

CCommsManager::Outcome CCommsManager::JudgeReply(std::span<const uint8_t> request, int16_t count, bool complete) {
  if (!complete) return Unfinished(count);
  if (!ReplyFromAddress(request)) return Outcome::OtherAddress;
  // A reply refused for its form or byte count (a unit of the other register
  // size at this address) is no answer: such a unit counts as silent.
  if (!ReplyAnswers(request, count)) return Outcome::WrongReply;
  ++RepliesReceived_;
  return Outcome::Done;
}

// While replies of an earlier transaction's silent attempts may still come,
// a reply is taken only when no second frame follows it: a unit answers one
// request at a time, so a second frame means the first answered an earlier one.
bool CCommsManager::FollowedByAnotherFrame(SerialLink* control, int16_t length) {
  if (owes_.strayReplies == 0) return false;
  if (Clock::MonotonicMs() >= owes_.strayUntilMs) {
    owes_.strayReplies = 0;
    return false;
  }
  if (control->GetCurrentRXBufferContents(LineBuffer, 512) > length) return true;
  AwaitBytes(control, static_cast<int16_t>(length + 1), kQuietMs);
  return !NoteDeviceError(control) && control->GetCurrentRXBufferContents(LineBuffer, 512) > length;
}

// A reply whose first `length` bytes are in before the request's characters,
// the unit's 3.5 characters of silence and those bytes' own characters can
// have crossed the line, counted from the write, is no reply to this request:
// it began while the request was going out, an earlier request's late reply.
bool CCommsManager::StartedTooEarly(qint64 writeMs, size_t requestLength, int16_t length) const {
  if (writeMs < 0 || length <= 0) return false;
  const auto halfCharacters = static_cast<qint64>(2 * (requestLength + static_cast<size_t>(length)) + 7);
  const qint64 earliestUs = halfCharacters * kBitsPerCharacter * 1'000'000 / (2 * kBaudRate);
  // The clock counts whole milliseconds: the time since the write may be up
  // to one more than it says.
  const qint64 seenUs = 1000 * (Clock::MonotonicMs() - writeMs + 1 + kEarlyReplyMarginMs);
  return seenUs < earliestUs;
}

void CCommsManager::SettleSilentAttempt(Exchange& exchange, qint64 sentMs) {
  if (exchange.silentAttempts++ == 0) exchange.firstSilentMs = sentMs;
  owes_.silentSinceMs = Clock::MonotonicMs();
  owes_.silentRequest.assign(exchange.request.begin(), exchange.request.end());
}

void CCommsManager::SettleAnsweredAfterSilence(const Exchange& exchange) {
  if (exchange.silentAttempts == 0) return;
  // The reply may be the first silent attempt's, as late as that: the later
  // attempts' replies may follow, each as late, a unit answering one request
  // at a time. The next transaction looks for them first. Counted from this
  // transaction's own first attempt, so the wait is bounded by its attempts.
  const qint64 arrived = Clock::MonotonicMs();
  const qint64 lateness = arrived - exchange.firstSilentMs;
  owes_.lateReplies = exchange.silentAttempts;
  owes_.lateUntilMs = arrived + exchange.silentAttempts * (lateness + lateness / 4) + kQuietMs;
}

void CCommsManager::OweStrayReplies(const Exchange& exchange) {
  if (exchange.silentAttempts == 0) return;
  const qint64 now = Clock::MonotonicMs();
  owes_.strayReplies = std::max(owes_.strayReplies, exchange.silentAttempts);
  owes_.strayUntilMs = std::max(owes_.strayUntilMs, now + exchange.silentAttempts * (kReplyWaitMs + kReplyWaitMs / 4));
}

void CCommsManager::SettleLateReplies() {
  if (owes_.lateReplies == 0) return;
  SerialLink* control = IsPortOpen() ? Control() : nullptr;
  if (!control) {
    owes_.lateReplies = 0;
    return;
  }
  int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
  while (owes_.lateReplies > 0) {
    int16_t length = count;
    if (count > 2 && IsReplyComplete(LineBuffer, length)) {
      // A late reply: dropped.
      control->ExtractRXResponse(LineBuffer, 512, length);
      --owes_.lateReplies;
      count = control->GetCurrentRXBufferContents(LineBuffer, 512);
      continue;
    }
    const qint64 left = owes_.lateUntilMs - Clock::MonotonicMs();
    if (left <= 0) break;
    AwaitBytes(control, BytesToAwait(LineBuffer, count), left);
    if (NoteDeviceError(control)) break;
    count = control->GetCurrentRXBufferContents(LineBuffer, 512);
    LetWindowsPaint();
  }
  owes_.lateReplies = 0;
  if (DeviceGone_ == 0 && count > 0) AwaitQuietLine();
}

void CCommsManager::AwaitQuietAfterSilence(std::span<const uint8_t> request) {
  if (owes_.silentSinceMs < 0) return;
  const bool sameRequest = std::ranges::equal(request, owes_.silentRequest);
  if (sameRequest) return;
  const qint64 quietFor = Clock::MonotonicMs() - owes_.silentSinceMs;
  owes_.silentSinceMs = -1;
  owes_.silentRequest.clear();
  if (!IsPortOpen() || !Control()) return;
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
  const qint64 start = Clock::MonotonicMs();
  for (qint64 wait = firstWaitMs; Clock::MonotonicMs() - start < kQuietChecks * kQuietMs; wait = kQuietMs) {
    const int16_t wanted = static_cast<int16_t>(count + 1);
    Clock::Wait(wait, [control, wanted](qint64 ms) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(ms)); });
    const int16_t now = control->GetCurrentRXBufferContents(LineBuffer, 512);
    if (now == count) break;
    count = now;
  }
  control->FlushRXBuffer();
}

void CCommsManager::AwaitBytes(SerialLink* control, int16_t wanted, qint64 ms) {
  // The control's wait blocks until that many bytes are buffered or `ms`
  // pass without a byte. With a reply-wait hook it is cut in slices and the
  // windows paint between them.
  const qint64 slice = replyWaitHook_ && InReplyWait_ ? kReplyWaitSliceMs : ms;
  Clock::Wait(std::min(slice, ms),
              [control, wanted](qint64 real) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(real)); });
}

void CCommsManager::LetWindowsPaint() {
  if (replyWaitHook_ && InReplyWait_) replyWaitHook_();
}
