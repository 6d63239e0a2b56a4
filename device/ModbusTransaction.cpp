#include <algorithm>
#include <array>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

namespace {
constexpr int kRegisterSizeRegister = 48;
}  // namespace

bool CCommsManager::ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool validLength = iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  Exchange exchange = ExchangeOf(validLength ? byMessage.first(static_cast<size_t>(iLength)) : byMessage.first(0));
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
    const Exchange& exchange;
    ~WaitEnds() {
      comms.InReplyWait_ = false;
      comms.InFlightRequest_ = {};
      if (comms.replyWaitEndHook_) comms.replyWaitEndHook_();
    }
  } waitEnds{*this, exchange};
  const std::span<uint8_t> request = exchange.request;
  // A write of the register size (the editor's, or a message typed in): the
  // size last found may be over.
  if (request.size() >= 6 && request[1] == 16) {
    const int first = (request[2] << 8) | request[3];
    const int quantity = (request[4] << 8) | request[5];
    if (first <= kRegisterSizeRegister && kRegisterSizeRegister < first + quantity) sizeWritten_ = true;
  }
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
  // Replies sent before a change of size are owed no longer than any reply.
  if (sizeChangedMs_ >= 0 && sentMs >= sizeChangedMs_ + OwedReplies::kOwedMs) sizeChangedMs_ = -1;
  exchange.transaction = owed_.Sent(request, sentMs, exchange.transaction);
  ++exchange.attempts;
  InFlightRequest_ = request;
  trace_.Sent(sentMs, request, exchange.attempts, exchange.transaction);
  // Whole frames are heard one after another: the reply, an owed one of
  // another request (dropped, and the attempt listens on), or one nothing
  // explains.
  bool heardFrame = false;
  bool refusalInDoubt = false;
  bool maybeOwnHeard = false;  // a frame that may be this attempt's reply or another's
  bool droppedDamaged = false;  // another request's damaged frame: the line may still carry its rest
  for (qint64 waited = 0;; waited = Clock::MonotonicMs() - sentMs) {
    bool complete = false;
    FirstBytes first;
    const qint64 until = owed_.ListenUntil();
    const int16_t count = AwaitReply(control, sentMs, waited, complete, &first, until - sentMs);
    if (count < 0) {
      owed_.Unanswered();
      LastAttempt_ = Outcome::DeviceGone;
      return Heard::Failed;
    }
    if (const int16_t other = complete ? 0 : DamagedFrameOfAnother(request, count); other > 0) {
      // Another request's reply, damaged or cut on the way: it says nothing
      // of this attempt, which listens on for its own.
      if (trace_.On())
        trace_.Note(Clock::MonotonicMs(), QStringLiteral("dropped a damaged frame no reply to this request has the header of"),
                    std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(other)));
      int16_t length = other;
      control->ExtractRXResponse(LineBuffer, 512, length);
      droppedDamaged = true;
      continue;
    }
    if (!complete) {
      // No reply taken: the attempt stays owed. Damaged bytes settle nothing.
      LastAttempt_ = heardFrame && count == 0 ? Outcome::WrongReply : Unfinished(count);
      if (trace_.On())
        trace_.Note(Clock::MonotonicMs(),
                    QStringLiteral("attempt ends, nothing taken: %1; listened %2 ms (look %3 ms), unit %4 owes %5")
                        .arg(Result{LastAttempt_, 0, 0, {}}.Describe())
                        // A stop or a close may have cut the wait short.
                        .arg(std::min(Clock::MonotonicMs(), until) - sentMs)
                        .arg(owed_.LookMs(request.front()))
                        .arg(request.front())
                        .arg(owed_.Count(request.front())),
                    std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(std::max<int16_t>(count, 0))));
      NoteValuesHeader(request, count);
      if (exchange.wanted && (count > 0 || !maybeOwnHeard)) NoteReadFaulted(request.front(), *exchange.wanted, request, count == 0);
      owed_.Unanswered();
      if (refusalInDoubt && owed_.ProveRefused(request.front(), exchange.transaction)) {
        // One of the refusals heard is this read's: it is refused, as every
        // attempt of it will be.
        if (trace_.On())
          trace_.Note(Clock::MonotonicMs(), QStringLiteral("refused: the refusals heard cannot all be other requests' replies"));
        if (count > 0 || droppedDamaged) AwaitQuietLine(kQuietMs);
        const std::array<uint8_t, 3> refusal{request.front(), 0x83, 2};
        std::ranges::copy(refusal, RXBuffer.begin());
        RXLength = 5;
        AppendCRC(RXBuffer, 3);
        LastAttempt_ = Outcome::Done;
        LastExceptionCode_ = 2;
        exchange.replied = exchange.heard = true;
        return Heard::Reply;
      }
      // The line falls quiet first: whole frames that come meanwhile count off what their units owe.
      if (count > 0 || droppedDamaged) AwaitQuietLine(kQuietMs);
      return heardFrame ? Heard::OutOfStep : Heard::Failed;
    }
    const bool fromUnit = ReplyFromAddress(request);
    const bool answers = fromUnit && ReplyAnswers(request, count);
    if (answers) ++RepliesReceived_;
    // A unit given a new address answers from it: still this unit's reply.
    const uint8_t unit = fromUnit ? request.front() : RXBuffer[0];
    const qint64 heardMs = Clock::MonotonicMs();
    const qint64 startMs = first.count > 0 ? first.ms : heardMs;
    // Bytes that began sooner than a good unit's reply to this attempt can
    // are no reply to it (an earlier attempt's may be).
    const bool early = !heardFrame && StartedTooEarly(writeMs, request.size(), first);
    const OwedReplies::Verdict verdict =
        owed_.Heard(unit, FrameFits(RXBuffer, count), startMs, heardMs, !early, true, IsEcho(RXBuffer),
                    IsReadRefusal(RXBuffer));
    TraceHeard(startMs, heardMs, std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(count)), verdict);
    NoteSettledValues(std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(count)), verdict);
    if (verdict == OwedReplies::Verdict::Take) {
      LastAttempt_ = Outcome::Done;
      LastTakenMs_ = heardMs;
      exchange.replied = exchange.heard = true;
      LastExceptionCode_ = (RXBuffer[1] & 0x80) ? RXBuffer[2] : 0;
      int16_t length = count;
      RXLength = control->ExtractRXResponse(RXBuffer, 512, length);
      return Heard::Reply;
    }
    if (verdict != OwedReplies::Verdict::Stray) {
      // Another request's reply, or one that may be this attempt's or
      // another's: nothing taken. Either way its unit answers.
      const uint8_t from = RXBuffer[0];
      const bool otherSize = OtherSizeReply(request, count);
      if (fromUnit && !otherSize) exchange.replied = exchange.heard = true;
      maybeOwnHeard = maybeOwnHeard || (answers && verdict == OwedReplies::Verdict::Doubtful);
      refusalInDoubt = refusalInDoubt || (fromUnit && verdict == OwedReplies::Verdict::Doubtful &&
                                          request[1] == 3 && IsReadRefusal(RXBuffer));
      heardFrame = heardFrame || fromUnit;
      if (fromUnit && verdict == OwedReplies::Verdict::Doubtful && answers && (RXBuffer[1] & 0x80) == 0) {
        // Its shape is this attempt's and another request's: no later frame
        // of it can be told for this attempt's either. (After an exception
        // that may be another's, this attempt's values may still come.)
        exchange.doubtful = true;
        LastAttempt_ = Outcome::WrongReply;
        owed_.Unanswered();
        int16_t length = count;
        control->ExtractRXResponse(LineBuffer, 512, length);
        AwaitQuietLine();
        return Heard::OutOfStep;
      }
      int16_t length = count;
      control->ExtractRXResponse(LineBuffer, 512, length);
      if (!fromUnit && !otherSize) MarkAnswering(from);
      continue;
    }
    // A frame no owed request explains: the line is out of step.
    LastAttempt_ = fromUnit ? Outcome::WrongReply : Outcome::OtherAddress;
    if (answers) exchange.replied = exchange.heard = true;
    // Nothing of the unit was heard: its registers' trouble, as in a silence.
    if (!fromUnit && exchange.wanted) NoteReadFaulted(request.front(), *exchange.wanted, request, true);
    owed_.Unanswered();
    AwaitQuietLine();
    return answers ? Heard::OutOfStep : Heard::Failed;
  }
}

// The bytes of a frame that failed its check or was cut short (the line fell
// silent before its end), whose address, function or byte count no reply to
// the request has: the whole frame, or what came of it (0: none such). Were
// its header the damaged part, the attempt ends unanswered all the same.
int16_t CCommsManager::DamagedFrameOfAnother(std::span<const uint8_t> request, int16_t count) const {
  const int16_t length = AnnouncedLength(RXBuffer, count);
  // Judged only by bytes that came: an echo by its register and quantity too.
  const int16_t judged = RXBuffer[1] == 0x10 ? 6 : 3;
  if (length <= 0 || count < judged) return 0;
  if (ReplyFromAddress(request) && FrameAnswers(RXBuffer, length, request)) return 0;
  return std::min(length, count);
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
    // A network may hand a long reply over in pieces: the bytes still to come
    // of the frame its header announces get their time on the line too.
    const qint64 gapMs = kByteTimeoutMs + RestOfFrameMs(RXBuffer, count);
    if (count > 0 && silentMs >= gapMs) break;  // cut short
    if (waited >= limitMs && (count == 0 || waited >= limitMs + kFrameOverrunMs)) break;
    const qint64 ms = count > 0 ? gapMs - silentMs : limitMs - waited;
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
    if (request.size() < 2) return false;
    // A unit given a new address may answer that write from it.
    const bool moved = MovedAddress_ != 0 && frame.front() == MovedAddress_ && request[1] == 16;
    if ((frame.front() != request.front() && !moved) || !FrameAnswers(frame, length, request)) return false;
    // Exception 02 depends on the registers alone: no answer to another
    // read of registers the unit has answered with values.
    const bool missing = frame[1] == 0x83 && frame[2] == 2;
    return !missing || std::ranges::equal(request, InFlightRequest_) || !RegistersAnswered(request);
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
    const OwedReplies::Verdict verdict =
        owed_.Heard(from, FrameFits(frame, length), now, now, true, false, IsEcho(frame), IsReadRefusal(frame));
    const bool owed = verdict != OwedReplies::Verdict::Stray;
    TraceHeard(now, now, frame.first(static_cast<size_t>(length)), verdict);
    NoteSettledValues(frame.first(static_cast<size_t>(length)), verdict);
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

void CCommsManager::TraceHeard(qint64 startMs, qint64 endMs, std::span<const uint8_t> frame,
                               OwedReplies::Verdict verdict) {
  if (!trace_.On()) return;
  static constexpr std::array<const char*, 4> kNames{"taken", "settled", "doubtful", "stray"};
  trace_.Heard(startMs, endMs, frame, kNames.at(static_cast<size_t>(verdict)), owed_.Why());
  const uint8_t unit = frame.empty() ? 0 : frame.front();
  QString note = QStringLiteral("unit %1 owes %2; its look %3 ms").arg(unit).arg(owed_.Count(unit)).arg(owed_.LookMs(unit));
  if (!owed_.SettledRequest().empty()) note = QStringLiteral("settled the attempt; ") + note;
  trace_.Note(endMs, note, owed_.SettledRequest());
}

// The values of an earlier read, come late: its registers answer (the unit
// is slow, not they silent). Four bytes a register, whatever the size.
void CCommsManager::NoteSettledValues(std::span<const uint8_t> frame, OwedReplies::Verdict verdict) {
  const std::vector<uint8_t>& request = owed_.SettledRequest();
  if (verdict != OwedReplies::Verdict::Settled || request.size() < 8 || request[1] != kReadFunction ||
      frame.size() < 3 || frame[1] != kReadFunction)
    return;
  RegisterRange range = RequestRange(request);
  range.n = std::min(range.n, static_cast<int16_t>(frame[2] / 4));
  if (range.n <= 0) return;
  NoteRegisters(request[0], range, true);
  // Their trouble was that lateness: it ends where no reply of a read of
  // them is owed any more.
  KnownRegisters& known = known_[request[0]];
  for (int r = range.first; r < range.first + range.n && !known.faulted.empty(); ++r) {
    const bool owed = owed_.OwesAlike(request[0], [this, r](OwedReplies::Request q) {
      if (q.size() < 6 || q[1] != kReadFunction) return false;
      const RegisterRange asked = RequestRange(q);
      return r >= asked.first && r < asked.first + asked.n;
    });
    if (!owed) known.faulted.erase(r);
  }
}

// A damaged reply says nothing of which request it answers, but one whose
// header is that of a read's values, of a byte count only the attempts in
// flight have, says that the unit has those registers: an exception 02 that
// comes later cannot be theirs.
void CCommsManager::NoteValuesHeader(std::span<const uint8_t> request, int16_t count) {
  if (count < 3 || request.size() < 8 || request[1] != 3 || RXBuffer[0] != request[0] || RXBuffer[1] != 3) return;
  const uint8_t byteCount = RXBuffer[2];
  const auto fits = [this, byteCount](std::span<const uint8_t> owed) {
    if (owed.size() < 8 || owed[1] != 3) return false;
    const int quantity = (owed[4] << 8) | owed[5];
    return RegSizeKnown_ ? byteCount == (RegSize == 1 ? 4 : 2) * quantity
                         : (byteCount == 2 * quantity || byteCount == 4 * quantity);
  };
  if (!owed_.OnlyInFlightFits(request[0], fits)) return;
  NoteRegisters(request[0], RequestRange(request), true);
  if (trace_.On())
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("a damaged reply with the header of this read's values: the unit has its registers"));
}

// The line time of the bytes still to come of the frame the buffered
// header announces (none before a header).
qint64 CCommsManager::RestOfFrameMs(std::span<const uint8_t> buffer, int16_t count) {
  const int16_t rest = AnnouncedLength(buffer, count) - count;
  return rest > 0 ? (static_cast<qint64>(rest) * kBitsPerCharacter * 1000 + kBaudRate - 1) / kBaudRate : 0;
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
