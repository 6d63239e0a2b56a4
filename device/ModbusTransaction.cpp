#include <algorithm>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

bool CCommsManager::ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool validLength = iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  Exchange exchange{validLength ? byMessage.first(static_cast<size_t>(iLength)) : byMessage.first(0)};
  return SendAttempt(exchange) == Heard::Reply;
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
  // Whether a reply is owed from the unit as this request goes out: one that
  // begins after it could be that one.
  const bool owed = OwesReplyFrom(request.front(), sentMs);
  bool complete = false;
  FirstBytes first;
  int16_t count = AwaitReply(control, sentMs, 0, complete, &first);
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
  if (StartedTooEarly(writeMs, request.size(), first) || (owed && FollowedByAnotherFrame(control, count))) {
    // The line is out of step: this reply may be an earlier request's.
    LastAttempt_ = Outcome::WrongReply;
    AwaitQuietLine();
    return Heard::OutOfStep;
  }
  SettleAnsweredAfterSilence(exchange, sentMs);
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
  if (control && DeviceGone_ == 0 && control->GetCurrentRXBufferContents(LineBuffer, 512) > 0)
    AwaitQuietLine(kQuietMs, 0);
}

int16_t CCommsManager::AwaitReply(SerialLink* control, qint64 sentMs, qint64 waitedMs, bool& complete,
                                  FirstBytes* first) {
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
    // Judged by when they were seen, not by when the whole reply was: a
    // look made late on a loaded machine would pass an early reply.
    if (first && first->count == 0 && count > 0) *first = {count, Clock::MonotonicMs()};
    if (count > 2) complete = IsReplyComplete(RXBuffer, count);
    if (complete) break;
    const int16_t announced = AnnouncedLength(RXBuffer, count);
    if (announced > 0 && count >= announced) break;  // a whole frame that failed its check
    wanted = BytesToAwait(RXBuffer, count);
    LetWindowsPaint();
    // Stopped by the user meanwhile: the attempt ends as a silent one,
    // whose reply, should it still come, is owed.
    if (StopRequested()) break;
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

// While a reply the unit owes may still come, a reply is taken only when no
// second frame follows it: a unit answers one request at a time, so a
// second frame means the first answered an earlier one.
bool CCommsManager::FollowedByAnotherFrame(SerialLink* control, int16_t length) {
  if (control->GetCurrentRXBufferContents(LineBuffer, 512) > length) return true;
  AwaitBytes(control, static_cast<int16_t>(length + 1), kQuietMs);
  return !NoteDeviceError(control) && control->GetCurrentRXBufferContents(LineBuffer, 512) > length;
}

// The earliest moment a good unit's reply can show its first `first.count`
// bytes: once the request's characters have crossed the line at 11 bits
// each (the unit may start on the last one's first stop bit), then with no
// turnaround at all, the reply's characters at 10 bits each (one stop bit)
// from a clock up to 3 % fast (a character is handed over in the middle of
// its stop bit). Bytes seen sooner began while the request was going out:
// an earlier request's late reply.
bool CCommsManager::StartedTooEarly(qint64 writeMs, size_t requestLength, FirstBytes first) const {
  if (writeMs < 0 || first.count <= 0) return false;
  // In half bits, so that the sums stay whole.
  const auto requestHalfBits = static_cast<qint64>(2 * kBitsPerCharacter * requestLength) - 3;
  const qint64 replyHalfBits = 2 * kUnitBitsPerCharacter * first.count - 1;
  const qint64 earliestUs = requestHalfBits * 1'000'000 / (2 * kBaudRate) +
                            replyHalfBits * 1'000'000 * 100 / (2 * kBaudRate * (100 + kUnitClockFastPercent));
  const qint64 seenUs = 1000 * (first.ms - writeMs + kEarlyReplyMarginMs);
  return seenUs < earliestUs;
}

void CCommsManager::SettleSilentAttempt(Exchange& exchange, qint64 sentMs) {
  const qint64 owedUntil = OweReply(exchange.request, sentMs);
  if (exchange.silentAttempts++ == 0) {
    exchange.firstSilentMs = sentMs;
    exchange.firstOwedUntilMs = owedUntil;
  }
  owes_.silentSinceMs = Clock::MonotonicMs();
  owes_.silentRequest.assign(exchange.request.begin(), exchange.request.end());
}

void CCommsManager::SettleAnsweredAfterSilence(const Exchange& exchange, qint64 sentMs) {
  if (exchange.silentAttempts == 0) return;
  // The reply may be the first silent attempt's, as late as that: then this
  // attempt's own reply is owed in its place, and the later attempts'
  // replies may follow, each as late, a unit answering one request at a
  // time.
  const qint64 owedUntil = OwedUntil(exchange.request, sentMs);
  const auto first = std::ranges::find_if(owes_.replies, [&](const OwedReply& r) {
    return r.slave == exchange.request.front() && r.untilMs == exchange.firstOwedUntilMs;
  });
  if (first != owes_.replies.end()) first->untilMs = owedUntil;
  // The next transaction looks for them first, within the time they are
  // owed. Counted from this transaction's own first attempt, so the wait is
  // bounded by its attempts.
  const qint64 arrived = Clock::MonotonicMs();
  const qint64 lateness = arrived - exchange.firstSilentMs;
  owes_.lateReplies = exchange.silentAttempts;
  owes_.lateUntilMs = std::min(owedUntil, arrived + exchange.silentAttempts * (lateness + lateness / 4) + kQuietMs);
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
      CountOffLateReplies(length, 0);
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
  if (DeviceGone_ == 0 && count > 0) AwaitQuietLine(kQuietMs, 0);
}

// An attempt that heard nothing leaves its reply owed: the unit may still
// send it, as late as kLateReplyMs, and until then a later request could
// take it for its own. The bound counts from that attempt's own request
// (its characters, the lateness, a quiet time to spare), never from a
// silence, so however long a unit was silent, its owed replies end soon
// after it answers.
qint64 CCommsManager::OwedUntil(std::span<const uint8_t> request, qint64 sentMs) {
  const auto characterUs = static_cast<qint64>(request.size()) * kBitsPerCharacter * 1'000'000 / kBaudRate;
  return sentMs + characterUs / 1000 + 1 + kLateReplyMs + kQuietMs;
}

qint64 CCommsManager::OweReply(std::span<const uint8_t> request, qint64 sentMs) {
  const qint64 until = OwedUntil(request, sentMs);
  if (request.empty()) return until;
  std::erase_if(owes_.replies, [now = Clock::MonotonicMs()](const OwedReply& r) { return r.untilMs <= now; });
  owes_.replies.push_back({request.front(), until});
  return until;
}

bool CCommsManager::OwesReplyFrom(uint8_t slave, qint64 atMs) {
  std::erase_if(owes_.replies, [atMs](const OwedReply& r) { return r.untilMs <= atMs; });
  return std::ranges::any_of(owes_.replies, [slave](const OwedReply& r) { return r.slave == slave; });
}

// Whole frames among drained bytes are owed replies that have come, but for
// the `ownFrames` that may have answered the request just sent; a unit
// answers in order, so the first ones are the late ones. Each counts off
// the reply its unit owes whose time ends first.
void CCommsManager::CountOffLateReplies(int16_t count, int ownFrames) {
  std::vector<uint8_t> from;
  for (int16_t at = 0; count - at > 2;) {
    int16_t length = static_cast<int16_t>(count - at);
    if (!IsReplyComplete(std::span<uint8_t>(LineBuffer).subspan(static_cast<size_t>(at)), length)) break;
    from.push_back(LineBuffer[static_cast<size_t>(at)]);
    at = static_cast<int16_t>(at + length);
  }
  for (size_t i = 0; i + static_cast<size_t>(ownFrames) < from.size(); ++i) {
    auto oldest = owes_.replies.end();
    for (auto r = owes_.replies.begin(); r != owes_.replies.end(); ++r)
      if (r->slave == from[i] && (oldest == owes_.replies.end() || r->untilMs < oldest->untilMs)) oldest = r;
    if (oldest != owes_.replies.end()) owes_.replies.erase(oldest);
  }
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
  if (quietFor < kQuietMs) AwaitQuietLine(kQuietMs - quietFor, 0);
}

void CCommsManager::AwaitQuietLine(qint64 firstWaitMs, int ownFrames) {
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
  CountOffLateReplies(count, ownFrames);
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
