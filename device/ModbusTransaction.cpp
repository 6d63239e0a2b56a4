#include <algorithm>
#include <array>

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
  owed_.Sent(request, sentMs, exchange.attempts++ > 0);
  trace_.Sent(sentMs, request, exchange.attempts);
  // Whole frames are heard one after another: each is the reply, an owed
  // one (dropped, and the attempt listens on), or one nothing explains.
  bool heardFrame = false;
  for (qint64 waited = 0;; waited = Clock::MonotonicMs() - sentMs) {
    bool complete = false;
    FirstBytes first;
    const int16_t count = AwaitReply(control, sentMs, waited, complete, &first, owed_.ListenUntil() - sentMs);
    if (count < 0) {
      owed_.Unanswered();
      LastAttempt_ = Outcome::DeviceGone;
      return Heard::Failed;
    }
    if (!complete && count == 0 && owed_.TakeLastCounted()) {
      // The unit sent nothing more after the last frame counted as owed:
      // that frame answers this request.
      std::copy_n(LastCounted_.begin(), LastCountedLength_, RXBuffer.begin());
      RXLength = LastCountedLength_;
      if (trace_.On())
        trace_.Note(Clock::MonotonicMs(), QStringLiteral("taken: ") + QLatin1StringView(owed_.Why()),
                    std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(RXLength)));
      LastAttempt_ = Outcome::Done;
      exchange.replied = true;
      LastExceptionCode_ = (RXBuffer[1] & 0x80) ? RXBuffer[2] : 0;
      return Heard::Reply;
    }
    if (!complete) {
      // No reply came: replies owed that came instead leave the request's own still owed.
      LastAttempt_ = heardFrame && count == 0 ? Outcome::WrongReply : Unfinished(count);
      if (trace_.On())
        trace_.Note(Clock::MonotonicMs(), QStringLiteral("attempt ends, nothing taken: ") + Result{LastAttempt_, 0, 0, {}}.Describe(),
                    std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(std::max<int16_t>(count, 0))));
      // The line falls quiet first: a reply cut by the wait's end that comes
      // whole meanwhile is counted off then, and only then.
      const bool countedOff = count > 0 && AwaitQuietLine(kQuietMs, request.front()) > 0;
      const DamageHeard damage = countedOff ? DamageHeard{OwedReplies::Damage::Bytes, {}} : Damaged(request.front(), count);
      owed_.Unanswered(damage.damage, damage.fits);
      return heardFrame ? Heard::OutOfStep : Heard::Failed;
    }
    const bool fromUnit = ReplyFromAddress(request);
    const bool answers = fromUnit && ReplyAnswers(request, count);
    if (answers) ++RepliesReceived_;
    // Bytes that began sooner than a good unit's reply to this request can
    // are an earlier request's reply.
    const bool mayBeOurs = answers && !(!heardFrame && StartedTooEarly(writeMs, request.size(), first));
    const qint64 heardMs = Clock::MonotonicMs();
    // A unit given a new address answers from it: still this unit's reply.
    const uint8_t unit = fromUnit ? request.front() : RXBuffer[0];
    const qint64 startMs = first.count > 0 ? first.ms : heardMs;
    const OwedReplies::Verdict verdict = owed_.Heard(unit, mayBeOurs, FrameFits(RXBuffer, count), startMs, heardMs);
    TraceHeard(startMs, heardMs, std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(count)), verdict);
    if (verdict == OwedReplies::Verdict::Counted) {
      // An owed reply: its unit answers.
      const uint8_t from = RXBuffer[0];
      if (fromUnit && !(owed_.CountedAside() && OtherSizeReply(request, count))) exchange.replied = true;
      heardFrame = heardFrame || fromUnit;
      int16_t length = count;
      control->ExtractRXResponse(LineBuffer, 512, length);
      if (mayBeOurs) {
        std::copy_n(LineBuffer.begin(), length, LastCounted_.begin());
        LastCountedLength_ = length;
      }
      if (!fromUnit) MarkAnswering(from);
      continue;
    }
    const bool alone =
        verdict == OwedReplies::Verdict::TakeIfAlone && !FollowedByAnotherFrame(control, count, owed_.ListenUntil());
    if (verdict == OwedReplies::Verdict::TakeIfAlone && trace_.On())
      trace_.Note(Clock::MonotonicMs(), alone ? QStringLiteral("nothing followed it: taken")
                                              : QStringLiteral("another frame followed it: nothing taken"));
    if (alone)
      owed_.TakeAlone();
    else if (verdict != OwedReplies::Verdict::Take) {
      // A frame nothing explains, one another frame follows while a reply
      // set aside is owed, or two frames that may answer this request and
      // an owed one either way round: the line is out of step.
      LastAttempt_ = fromUnit ? Outcome::WrongReply : Outcome::OtherAddress;
      if (answers) exchange.replied = true;
      owed_.Unanswered();
      AwaitQuietLine();
      return answers ? Heard::OutOfStep : Heard::Failed;
    }
    LastAttempt_ = Outcome::Done;
    exchange.replied = true;
    LastExceptionCode_ = (RXBuffer[1] & 0x80) ? RXBuffer[2] : 0;
    int16_t length = count;
    RXLength = control->ExtractRXResponse(RXBuffer, 512, length);
    return Heard::Reply;
  }
}

// What an earlier transaction left on the line is dealt with before this
// request goes out: a probe's reply, owed replies that came, bytes nobody
// asked for.
void CCommsManager::PrepareLine(std::span<const uint8_t> request) {
  SettleProbe(true);
  if (request.empty()) return;
  SerialLink* control = IsPortOpen() ? Control() : nullptr;
  // Bytes waiting before a request are no reply to it: let the line fall
  // quiet, count off the owed replies among them and drop them all.
  if (control && DeviceGone_ == 0 && control->GetCurrentRXBufferContents(LineBuffer, 512) > 0)
    AwaitQuietLine(kQuietMs);
}

int16_t CCommsManager::AwaitReply(SerialLink* control, qint64 sentMs, qint64 waitedMs, bool& complete,
                                  FirstBytes* first, qint64 limitMs) {
  complete = false;
  int16_t count = 0;
  if (waitedMs > 0) {
    // A wait taken up again: what is buffered already may be a whole frame.
    count = control->GetCurrentRXBufferContents(RXBuffer, 512);
    if (first && count > 0) *first = {count, Clock::MonotonicMs()};
    if (count > 2 && IsReplyComplete(RXBuffer, count)) {
      complete = true;
      return count;
    }
  }
  int16_t wanted = 5;  // the shortest reply
  int16_t seen = 0;                        // the bytes counted at the last look
  qint64 lastByteMs = sentMs + waitedMs;  // when that count last grew
  // A reply costs two wake-ups: its header, then the rest. One reading of
  // the clock per wait: the elapsed time counts the waits, as a single long
  // wait would. The attempt ends early when no more bytes can make the reply
  // whole: the length its header gives has come and failed the check, or the
  // bytes stopped coming for kByteTimeoutMs.
  // A frame still coming when the wait is over is heard to its end (its
  // bytes may be an owed reply: cut, they would be taken for this request's
  // own, damaged), within a bound however the line chatters.
  for (qint64 waited = waitedMs;; waited = Clock::MonotonicMs() - sentMs) {
    if (count != seen) {
      seen = count;
      lastByteMs = sentMs + waited;
    }
    const qint64 silentMs = sentMs + waited - lastByteMs;
    if (count > 0 && silentMs >= kByteTimeoutMs) break;  // cut short
    if (waited >= limitMs && (count == 0 || waited >= limitMs + kFrameOverrunMs)) break;
    const qint64 ms = count > 0 ? kByteTimeoutMs - silentMs : limitMs - waited;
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

// While a reply set aside may still come, a reply is taken only when no
// other frame follows it within the unit's reply time: a unit answers one
// request at a time, and the reply set aside may land before or after it.
bool CCommsManager::FollowedByAnotherFrame(SerialLink* control, int16_t length, qint64 untilMs) {
  // Counted by the waits asked for, so that a look ends however the clock goes.
  for (qint64 left = untilMs - Clock::MonotonicMs();;) {
    if (control->GetCurrentRXBufferContents(LineBuffer, 512) > length) return true;
    if (left <= 0) return false;
    const qint64 wait = replyWaitHook_ && InReplyWait_ ? std::min<qint64>(kReplyWaitSliceMs, left) : left;
    AwaitBytes(control, static_cast<int16_t>(length + 1), wait);
    if (NoteDeviceError(control)) return false;
    LetWindowsPaint();
    left -= wait;
  }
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

OwedReplies::Fits CCommsManager::FrameFits(std::span<const uint8_t> frame, int16_t length) const {
  return [this, frame, length](std::span<const uint8_t> request) {
    return !request.empty() && frame.front() == request.front() && FrameAnswers(frame, length, request);
  };
}

// Whole frames at the head of the buffered bytes, `count` of them in
// LineBuffer, are counted off what their units owe; a unit that was not
// answering and sent a reply it owed answers again. Returns the bytes they took.
int16_t CCommsManager::CountOffFrames(int16_t count, uint8_t unit, int* ofUnit) {
  int16_t at = 0;
  for (int16_t length = count; count - at > 2; length = static_cast<int16_t>(count - at)) {
    const std::span<uint8_t> frame = std::span<uint8_t>(LineBuffer).subspan(static_cast<size_t>(at));
    if (!IsReplyComplete(frame, length)) break;
    const qint64 now = Clock::MonotonicMs();
    const uint8_t from = frame.front();
    const bool owed = owed_.CountOff(from, FrameFits(frame, length), now, now);
    if (trace_.On())
      trace_.Heard(now, now, frame.first(static_cast<size_t>(length)), owed ? "counted off" : "dropped", owed_.Why());
    if (owed) MarkAnswering(from);
    if (owed && ofUnit && from == unit) ++*ofUnit;
    at = static_cast<int16_t>(at + length);
  }
  return at;
}

// Between transactions: the owed replies that have come are counted off now
// (a silent unit's late answer ends its silence), without waiting.
void CCommsManager::TakeInOwedReplies() {
  SerialLink* control = IsPortOpen() && ProbeSlave_ == 0 && !owed_.InFlight() ? Control() : nullptr;
  if (!control || DeviceGone_ != 0) return;
  const int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
  if (count <= 2) return;
  int16_t taken = CountOffFrames(count);
  if (taken > 0) control->ExtractRXResponse(LineBuffer, 512, taken);
}

int CCommsManager::AwaitQuietLine(qint64 firstWaitMs, uint8_t unit) {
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
  int ofUnit = 0;
  const int16_t counted = CountOffFrames(count, unit, &ofUnit);
  if (trace_.On() && count > counted)
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("dropped"),
                std::span<const uint8_t>(LineBuffer).subspan(static_cast<size_t>(counted), static_cast<size_t>(count - counted)));
  control->FlushRXBuffer();
  return ofUnit;
}

// Bytes that made no reply: a reply of the unit among them (a whole frame
// after other bytes, or its header first) came, damaged or not; otherwise
// none is known to have. Its header tells which requests it may answer.
CCommsManager::DamageHeard CCommsManager::Damaged(uint8_t unit, int16_t count) {
  if (count <= 0) return {};
  const std::span<uint8_t> bytes = std::span<uint8_t>(RXBuffer).first(static_cast<size_t>(count));
  const auto heard = [this](std::span<const uint8_t> frame, int16_t length) {
    std::vector<uint8_t> header(frame.begin(), frame.begin() + std::min<std::ptrdiff_t>(std::ssize(frame), 8));
    return DamageHeard{OwedReplies::Damage::Frame, [this, header = std::move(header), length](OwedReplies::Request request) {
                         if (request.size() < 2 || request.front() != header.front()) return false;
                         // A write's echo cut before its register: any write.
                         if (header[1] == request[1] && request[1] == 16 && header.size() < 6) return true;
                         return FrameAnswers(header, std::max<int16_t>(length, 5), request);
                       }};
  };
  // A whole frame of the unit after other bytes says best which reply came.
  for (int16_t at = 1; count - at >= 5; ++at) {
    const std::span<uint8_t> frame = bytes.subspan(static_cast<size_t>(at));
    const int16_t length = AnnouncedLength(frame, static_cast<int16_t>(count - at));
    if (frame[0] == unit && length > 0 && length <= count - at && CheckCRC(frame, length)) return heard(frame, length);
  }
  // Else the header of a reply this program asks for: a read's, a write's or
  // their exceptions'. The rest of a reply split by a network may begin with
  // the unit's address by chance.
  const int16_t announced = AnnouncedLength(bytes, count);
  const uint8_t function = count > 1 ? static_cast<uint8_t>(RXBuffer[1] & 0x7F) : 0;
  if (RXBuffer[0] == unit && announced > 0 && (function == 3 || function == 16)) return heard(bytes, announced);
  if (RXBuffer[0] == unit && count >= 4 && CheckCRC(RXBuffer, count)) return heard(bytes, count);
  return {OwedReplies::Damage::Bytes, {}};
}

void CCommsManager::TraceHeard(qint64 startMs, qint64 endMs, std::span<const uint8_t> frame,
                               OwedReplies::Verdict verdict) {
  if (!trace_.On()) return;
  static constexpr std::array<const char*, 5> kNames{"take", "counted", "take if alone", "stray", "refused"};
  trace_.Heard(startMs, endMs, frame, kNames.at(static_cast<size_t>(verdict)), owed_.Why());
  const uint8_t unit = frame.empty() ? 0 : frame.front();
  trace_.Note(endMs, QStringLiteral("unit %1 owes %2 in line, %3 aside; its look %4 ms")
                         .arg(unit)
                         .arg(owed_.InLine(unit))
                         .arg(owed_.Aside(unit))
                         .arg(owed_.LookMs(unit)));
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
