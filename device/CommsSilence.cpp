#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "platform/Clock.h"

namespace {
// Every unit has the byte-order register, so it is the one a probe reads.
constexpr int16_t kProbeRegister = 47;
}  // namespace

void CCommsManager::UserActed() {
  for (qint64& due : ProbeDue_) due = 0;
}

int CCommsManager::AttemptsAllowed(uint8_t bySlaveAddr) {
  if (InReplyWait_) return 0;  // see ModbusSendMessage
  if (!InBackground()) return kAttempts;
  SettleProbe(false);
  // One attempt: a pass that retried a garbled reply would leave the live
  // views' interval without its record.
  if (!Silent_[bySlaveAddr]) return 1;
  if (ProbeSlave_ == 0 && Clock::MonotonicMs() >= ProbeDue_[bySlaveAddr]) SendProbe(bySlaveAddr);
  return 0;
}

// One request that nobody waits for: its reply is looked for by the next
// transaction or background pass, so a silent unit costs no waiting.
void CCommsManager::SendProbe(uint8_t bySlaveAddr) {
  ProbeDue_[bySlaveAddr] = Clock::MonotonicMs() + kProbePaceMs;
  std::array<uint8_t, 8> request{};
  request[0] = bySlaveAddr;
  request[1] = 3;
  request[2] = 0;
  request[3] = kProbeRegister;
  request[4] = 0;
  request[5] = RegSize == 1 ? 1 : 2;
  AppendCRC(request, 6);
  SettleProbe(true);
  SettleLateReplies();
  AwaitQuietAfterSilence(request);
  if (!Transmit(request, 8)) return;
  ProbeSlave_ = bySlaveAddr;
  ProbeSentMs_ = Clock::MonotonicMs();
}

// Looks for the probe's reply; with `wait`, until its reply time is over.
void CCommsManager::SettleProbe(bool wait) {
  if (ProbeSlave_ == 0) return;
  SerialLink* control = gPortOpen ? Control() : nullptr;
  if (!control) {
    ProbeSlave_ = 0;
    return;
  }
  int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
  int16_t length = count;
  bool complete = count > 2 && IsReplyComplete(LineBuffer, length);
  while (wait && !complete && Clock::MonotonicMs() - ProbeSentMs_ < kReplyWaitMs) {
    const qint64 left = kReplyWaitMs - (Clock::MonotonicMs() - ProbeSentMs_);
    const int16_t wanted = BytesToAwait(LineBuffer, count);
    Clock::Wait(left, [control, wanted](qint64 ms) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(ms)); });
    count = control->GetCurrentRXBufferContents(LineBuffer, 512);
    length = count;
    complete = count > 2 && IsReplyComplete(LineBuffer, length);
  }
  const uint8_t slave = ProbeSlave_;
  if (complete) {
    ProbeSlave_ = 0;
    control->FlushRXBuffer();
    ++RepliesReceived_;
    if (LineBuffer[0] == slave) MarkAnswering(slave);
    return;
  }
  if (Clock::MonotonicMs() - ProbeSentMs_ < kReplyWaitMs) return;
  ProbeSlave_ = 0;
  if (count > 0) {
    AwaitQuietLine();
  } else {
    // As after any attempt that stayed silent: the next request waits out
    // what is left of the quiet-line check.
    SilentSince_ = ProbeSentMs_ + kReplyWaitMs;
    SilentRequest_.clear();
  }
}

void CCommsManager::MarkSilent(uint8_t bySlaveAddr) {
  if (Silent_[bySlaveAddr]) return;
  Silent_[bySlaveAddr] = true;
  ProbeDue_[bySlaveAddr] = Clock::MonotonicMs() + kProbePaceMs;
  if (silenceObserver_) silenceObserver_(bySlaveAddr, false);
}

void CCommsManager::NoReplyAtAll(uint8_t bySlaveAddr) {
  MarkSilent(bySlaveAddr);
  if (!InBackground() && noReplyObserver_) noReplyObserver_(bySlaveAddr);
}

void CCommsManager::MarkAnswering(uint8_t bySlaveAddr) {
  if (!Silent_[bySlaveAddr]) return;
  Silent_[bySlaveAddr] = false;
  if (silenceObserver_) silenceObserver_(bySlaveAddr, true);
}

void CCommsManager::ForgetSilence() {
  ProbeSlave_ = 0;
  SilentSince_ = -1;
  SilentRequest_.clear();
  writeBacks_.clear();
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
