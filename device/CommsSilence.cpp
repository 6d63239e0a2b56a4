#include <algorithm>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

namespace {
// Every unit has the byte-order register (and the one after it), so it is
// the one a probe reads.
constexpr int16_t kProbeRegister = 47;
}  // namespace

void CCommsManager::UserActed() {
  for (qint64& due : ProbeDue_) due = 0;
}

namespace {
// What a background pass heard from a unit it asked.
constexpr uint8_t kNotAsked = 0;
constexpr uint8_t kNoReply = 1;
constexpr uint8_t kAnswered = 2;
// One read went unanswered, taken for its registers' silence: the pass asks
// on, and the unit's next answer, or its silence, tells whose it was.
constexpr uint8_t kRegistersSilent = 3;
// Nothing heard but of reads that asked a register the unit never answered,
// the unit not heard lately: a probe tells whose the silence is.
constexpr uint8_t kUnansweredRegisters = 4;
}  // namespace

int CCommsManager::AttemptsAllowed(uint8_t bySlaveAddr) {
  if (InReplyWait_) return 0;  // see ModbusSendMessage
  if (!InBackground()) return kAttempts;
  SettleProbe(false);
  // A silent unit's late replies that have come are answers: it is asked again.
  if (Silent_[bySlaveAddr]) TakeInOwedReplies();
  if (!Silent_[bySlaveAddr]) {
    // One attempt: a pass that retried a garbled reply would leave the live
    // views' interval without its record. A unit that gave this pass no
    // reply is asked nothing more in it; the next pass asks again. After one
    // silence of registers it never answered, its next read tells whose the
    // silence is, as a probe would.
    const uint8_t heard = PassHeard_[bySlaveAddr];
    const bool stop = heard == kNoReply || (heard == kUnansweredRegisters && PassSilences_[bySlaveAddr] > 1);
    return PassDepth_ > 0 && stop ? 0 : 1;
  }
  if (ProbeSlave_ == 0 && Clock::MonotonicMs() >= ProbeDue_[bySlaveAddr]) SendProbe(bySlaveAddr);
  return 0;
}

void CCommsManager::BeginPass() {
  ++BackgroundDepth_;
  if (PassDepth_++ == 0) {
    PassHeard_.fill(kNotAsked);
    PassSilences_.fill(0);
    ++passEpoch_;
  }
}

void CCommsManager::EndPass() {
  --BackgroundDepth_;
  if (--PassDepth_ > 0) return;
  ++passEpoch_;
  // A probe out to tell whether a unit answers: judged when its time is over.
  SettleProbe(false);
  for (int slave = 1; slave < 256; ++slave) {
    const auto s = static_cast<size_t>(slave);
    // While registers' silence is proven theirs and the pass heard nothing
    // else of the unit, a probe every few seconds asks whether it still
    // answers: one unanswered names it (its passes may ask only those
    // registers, or nothing while their replies are owed).
    const auto unit = known_.find(static_cast<uint8_t>(slave));
    if (PassHeard_[s] != kAnswered && unit != known_.end() && unit->second.provenMs >= 0 && !Silent_[s]) {
      const qint64 now = Clock::MonotonicMs();
      if (ProbeSlave_ == 0 && now >= ProbeDue_[s] && now - unit->second.answeredMs >= kProbePaceMs &&
          unit->second.SilenceProven(now))
        SendProbe(static_cast<uint8_t>(slave));
    }
    if (PassHeard_[s] == kNotAsked || PassHeard_[s] == kAnswered) continue;
    // A pass that asked only registers that do not answer says nothing of
    // the unit while it answered others lately, or answered a probe while
    // their silence went on.
    if (PassHeard_[s] != kNoReply && unit != known_.end()) {
      const qint64 now = Clock::MonotonicMs();
      const bool unanswered = PassHeard_[s] == kUnansweredRegisters || unit->second.SilenceOfUnanswered();
      if (PassHeard_[s] == kRegistersSilent &&
          ((unanswered && unit->second.AnsweredLately(now)) || unit->second.SilenceProven(now)))
        continue;
      // Registers never answered, and nothing else asked of the unit
      // lately: a probe asks whether it answers before the pass counts.
      if (unanswered && (ProbeSlave_ == s || (ProbeSlave_ == 0 && now >= ProbeDue_[s]))) {
        if (ProbeSlave_ == 0) {
          SendProbe(static_cast<uint8_t>(slave));
          ProbeDecides_ = true;
        }
        continue;
      }
    }
    // A whole pass without a reply; only passes in a row make a silent unit.
    if (++SilentPasses_[s] >= kSilentPasses) MarkSilent(static_cast<uint8_t>(slave));
  }
  PassHeard_.fill(kNotAsked);
  PassSilences_.fill(0);
}

// A read of registers whose last read heard nothing, with a register the
// unit never answered among them, while nothing was heard of the unit since
// (a pass that began with them ended at their silence): asked again at once,
// they would take a new length each time, and could not be told apart. A
// probe first tells whether the unit still answers; its answer lets them be
// told apart, its silence names the unit. False: stopped in its wait, or the
// unit named in a background pass, which asks it nothing more.
bool CCommsManager::ProbeAfterSilence(uint8_t bySlaveAddr, RegisterRange wanted) {
  if (!RegSizeKnown_ || Silent_[bySlaveAddr] || ProbeSlave_ != 0 || DeviceGone_ != 0) return true;
  const auto unit = known_.find(bySlaveAddr);
  if (unit == known_.end() || !unit->second.AnsweredLately(Clock::MonotonicMs())) return true;
  const KnownRegisters& known = unit->second;
  const auto neverAnswered = [&known](int r) {
    return static_cast<size_t>(r) >= known.answered.size() || !known.answered[static_cast<size_t>(r)];
  };
  const bool fresh = std::ranges::any_of(known.unanswered, [&](const KnownRegisters::Unanswered& group) {
    return group.regs.size() > 1 && group.ms >= std::max(known.valuesMs, known.answeredMs) && ProbeSentMs_ < group.ms &&
           std::ranges::any_of(group.regs, [&](int r) { return r >= wanted.first && r < wanted.first + wanted.n; }) &&
           std::ranges::any_of(group.regs, neverAnswered);
  });
  if (!fresh) return true;
  SendProbe(bySlaveAddr);
  ProbeDecides_ = true;  // unanswered, it names the unit
  SettleProbe(true);
  return !StopRequested() && !(Silent_[bySlaveAddr] && InBackground());
}

// One request that nobody waits for: its reply is looked for by the next
// transaction or background pass, so a silent unit costs no waiting. It goes
// out as any request does, after what the line owes has been settled.
void CCommsManager::SendProbe(uint8_t bySlaveAddr) {
  ProbeDue_[bySlaveAddr] = Clock::MonotonicMs() + kProbePaceMs;
  ProbeDecides_ = false;
  // Its values are never taken: any reply of the unit ends its silence, so
  // it needs no shape of its own. It reads two registers (the byte-order
  // register and the one after it, which the connection's first read also
  // asks): an unanswered probe then leaves owed no reply of the one shape
  // that a register alone between registers the unit lacks has.
  std::array<uint8_t, 8>& request = ProbeRequest_;
  request = {bySlaveAddr, 3, 0, kProbeRegister, 0, static_cast<uint8_t>(RegSize == 1 ? 2 : 4)};
  AppendCRC(request, 6);
  PrepareLine(request);
  if (!Transmit(request, 8)) return;
  ProbeSlave_ = bySlaveAddr;
  ProbeSentMs_ = Clock::MonotonicMs();
  ProbeSeenMs_ = -1;
  owed_.Sent(request, ProbeSentMs_);
  trace_.Note(ProbeSentMs_, QStringLiteral("probe sent"), request);
}

// Looks for the probe's reply; with `wait`, until its reply time is over.
// Its frames are judged as an attempt's are; any reply the unit owes, the
// probe's own or an earlier request's, ends the silence. A unit whose every
// reply is refused stays silent.
void CCommsManager::SettleProbe(bool wait) {
  if (ProbeSlave_ == 0) return;
  SerialLink* control = IsPortOpen() ? Control() : nullptr;
  const uint8_t slave = ProbeSlave_;
  const struct Judged {
    CCommsManager& comms;
    explicit Judged(CCommsManager& c) : comms(c) { comms.InFlightRequest_ = comms.ProbeRequest_; }
    ~Judged() { comms.InFlightRequest_ = {}; }
  } judged{*this};
  for (bool complete = false; control;) {
    int16_t count = 0;
    if (wait) {
      const qint64 waited = Clock::MonotonicMs() - ProbeSentMs_;
      FirstBytes first;
      count = AwaitReply(control, ProbeSentMs_, waited, complete, &first, owed_.ListenUntil() - ProbeSentMs_);
      if (first.count > 0 && ProbeSeenMs_ < 0) ProbeSeenMs_ = first.ms;
    } else {
      count = control->GetCurrentRXBufferContents(RXBuffer, 512);
      complete = count > 2 && IsReplyComplete(RXBuffer, count);
    }
    if (count < 0) break;  // the device failed
    // Its bytes were first seen then: the trace and the unit's time say so.
    const qint64 now = Clock::MonotonicMs();
    if (count > 0 && ProbeSeenMs_ < 0) ProbeSeenMs_ = now;
    if (!complete) {
      // Looked for later; so is one whose wait a stop ended: it says nothing yet.
      if ((!wait || StopRequested()) && now < owed_.ListenUntil()) return;
      ProbeSlave_ = 0;
      // Asked while its registers' silence was taken for theirs, the unit
      // gave no answer: the silence is the unit's.
      if (const auto unit = known_.find(slave);
          count == 0 && unit != known_.end() && (unit->second.provenMs >= 0 || ProbeDecides_)) {
        unit->second.provenMs = -1;
        if (!Silent_[slave]) MarkSilent(slave);
      }
      // Damaged bytes settle nothing: the probe stays owed.
      owed_.Unanswered();
      if (count > 0) AwaitQuietLine(kQuietMs);
      return;
    }
    // A reply seen only at a look later than it came measures nothing of the unit.
    const bool timed = wait && ProbeSeenMs_ >= 0;
    const qint64 seenMs = ProbeSeenMs_ >= 0 ? ProbeSeenMs_ : now;
    const OwedReplies::Verdict verdict =
        owed_.Heard(RXBuffer[0], FrameFits(RXBuffer, count), seenMs, now, true, timed, IsEcho(RXBuffer),
                    IsReadRefusal(RXBuffer));
    TraceHeard(seenMs, now, std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(count)), verdict);
    NoteSettledValues(std::span<const uint8_t>(RXBuffer).first(static_cast<size_t>(count)), verdict);
    const uint8_t from = RXBuffer[0];
    const bool otherSize = OtherSizeReply(ProbeRequest_, count);
    int16_t length = count;
    control->ExtractRXResponse(LineBuffer, 512, length);
    ProbeSeenMs_ = control->GetCurrentRXBufferContents(LineBuffer, 512) > 0 ? now : -1;
    if (verdict == OwedReplies::Verdict::Take || (verdict != OwedReplies::Verdict::Stray && !otherSize)) {
      ++RepliesReceived_;
      MarkAnswering(from);
    }
    if (verdict == OwedReplies::Verdict::Settled ||
        (verdict == OwedReplies::Verdict::Doubtful && !(from == slave && ReplyAnswers(ProbeRequest_, count))))
      continue;
    ProbeSlave_ = 0;
    if (verdict != OwedReplies::Verdict::Take) owed_.Unanswered();
    if (control->GetCurrentRXBufferContents(LineBuffer, 512) > 0) AwaitQuietLine();
    return;
  }
  ProbeSlave_ = 0;
  owed_.Unanswered();
}

void CCommsManager::MarkSilent(uint8_t bySlaveAddr) {
  SilentPasses_[bySlaveAddr] = 0;
  if (Silent_[bySlaveAddr]) return;
  Silent_[bySlaveAddr] = true;
  ProbeDue_[bySlaveAddr] = Clock::MonotonicMs() + kProbePaceMs;
  if (silenceObserver_) silenceObserver_(bySlaveAddr, false);
}

void CCommsManager::NoReplyAtAll(uint8_t bySlaveAddr, bool registersOwn, bool neverAnswered) {
  if (InBackground() && PassDepth_ > 0) {
    // Counted when the pass ends, unless the unit answered in it.
    uint8_t& heard = PassHeard_[bySlaveAddr];
    if (heard == kAnswered || heard == kNoReply) return;
    if (!registersOwn && PassSilences_[bySlaveAddr] < UINT8_MAX) ++PassSilences_[bySlaveAddr];
    if (registersOwn)
      heard = heard == kUnansweredRegisters ? heard : kRegistersSilent;
    else
      heard = neverAnswered ? kUnansweredRegisters : kNoReply;
    return;
  }
  // The unit answers others: no notice, no mark.
  if (registersOwn) return;
  MarkSilent(bySlaveAddr);
  if (!InBackground() && noReplyObserver_) noReplyObserver_(bySlaveAddr);
}

bool CCommsManager::SilenceIsRegisters(uint8_t bySlaveAddr, RegisterRange shape) const {
  const auto unit = known_.find(bySlaveAddr);
  if (unit == known_.end() || unit->second.valuesMs < 0 || Silent_[bySlaveAddr]) return false;
  const KnownRegisters& known = unit->second;
  if (!known.AnsweredLately(Clock::MonotonicMs())) return false;
  return std::ranges::any_of(known.unanswered, [&](const KnownRegisters::Unanswered& group) {
    if (group.ms >= known.valuesMs) return false;
    return std::ranges::any_of(group.regs, [&](int r) { return r >= shape.first && r < shape.first + shape.n; });
  });
}

void CCommsManager::MarkAnswering(uint8_t bySlaveAddr) {
  // Needed only once a registers' silence is known (the clock is not read otherwise).
  if (const auto unit = known_.find(bySlaveAddr); unit != known_.end() && unit->second.registersSilentMs >= 0)
    unit->second.answeredMs = Clock::MonotonicMs();
  PassHeard_[bySlaveAddr] = kAnswered;
  SilentPasses_[bySlaveAddr] = 0;
  if (!Silent_[bySlaveAddr]) return;
  Silent_[bySlaveAddr] = false;
  if (silenceObserver_) silenceObserver_(bySlaveAddr, true);
}

void CCommsManager::ForgetSilence() {
  if (ProbeSlave_ != 0) owed_.Unanswered();
  ProbeSlave_ = 0;
  SilentPasses_.fill(0);
  writeBacks_.clear();
  // Perhaps another unit at the address: what was learnt of its registers goes.
  known_.clear();
  for (int slave = 0; slave < 256; ++slave) MarkAnswering(static_cast<uint8_t>(slave));
}

void CCommsManager::KeepWritingBack(WriteBack writeBack) {
  // A newer value for the same register replaces the one kept.
  std::erase_if(writeBacks_, [&](const WriteBack& w) { return w.slave == writeBack.slave && w.reg == writeBack.reg; });
  writeBacks_.push_back(std::move(writeBack));
}

bool CCommsManager::WriteBackPending(uint8_t bySlaveAddr) const {
  for (const WriteBack& w : writeBacks_)
    if (w.slave == bySlaveAddr) return true;
  return false;
}

void CCommsManager::RunWriteBacks(uint8_t bySlaveAddr) {
  if (writingBack_ || writeBacks_.empty()) return;
  writingBack_ = true;
  for (size_t i = 0; i < writeBacks_.size();) {
    WriteBack& w = writeBacks_[i];
    if (w.slave != bySlaveAddr) {
      ++i;
      continue;
    }
    if (w.stillThatUnit && !w.stillThatUnit()) {
      writeBacks_.erase(writeBacks_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const bool written = WriteRegisters(w.slave, w.reg, static_cast<int16_t>(w.values.size()), w.values);
    const std::function<void(bool)> done = w.done;
    if (written) writeBacks_.erase(writeBacks_.begin() + static_cast<std::ptrdiff_t>(i));
    if (done) done(written);
    if (!written) break;  // the unit went quiet again: the rest waits too
  }
  writingBack_ = false;
}
