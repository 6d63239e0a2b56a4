#include <algorithm>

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

bool CCommsManager::Transmit(std::span<uint8_t> byMessage, int16_t iLength) {
  const bool ok = gPortOpen && iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength);
  if (!ok) return false;
  SerialLink* control = Control();
  if (!control || !control->FlushRXBuffer()) return false;
  int16_t length = iLength;
  return control->SendMessage(byMessage, length);
}

bool CCommsManager::ModbusSendMessage(std::span<uint8_t> byMessage, int16_t iLength) {
  LastAttempt_ = AttemptEnd::Garbled;
  // One transaction at a time: a window event let through during a reply
  // wait must not start another on the same line.
  if (InReplyWait_) return false;
  InReplyWait_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{InReplyWait_};
  SettleProbe(true);
  if (iLength >= 1 && byMessage.size() >= static_cast<size_t>(iLength))
    AwaitQuietAfterSilence(byMessage.first(static_cast<size_t>(iLength)));
  if (!Transmit(byMessage, iLength)) return false;
  SerialLink* control = Control();
  // Elapsed time comes from the monotonic clock, so an attempt that spans
  // midnight still gets its full second.
  const qint64 t0 = Clock::MonotonicMs();
  bool complete = false;
  int16_t count = 0;
  int16_t wanted = 5;  // the shortest reply
  // The control's wait blocks until that many bytes are buffered or a second
  // passes without a byte, so a silent device costs one wait, not a busy
  // loop, and a reply costs two wake-ups: its header, then the rest. With a
  // reply-wait hook the wait is cut in slices and the windows paint between.
  const qint64 slice = replyWaitHook_ ? kReplyWaitSliceMs : kReplyWaitMs;
  // One reading of the clock per slice: the elapsed time counts the waits,
  // as a single long wait would.
  for (qint64 waited = 0; waited < kReplyWaitMs && !complete; waited = Clock::MonotonicMs() - t0) {
    Clock::Wait(std::min(slice, kReplyWaitMs - waited),
                [control, wanted](qint64 ms) { control->WaitForResponseBytes(wanted, static_cast<int32_t>(ms)); });
    count = control->GetCurrentRXBufferContents(RXBuffer, 512);
    if (count > 2) complete = IsReplyComplete(RXBuffer, count);
    if (!complete) wanted = BytesToAwait(RXBuffer, count);
    if (!complete && replyWaitHook_) replyWaitHook_();
  }
  if (!complete) {
    LastAttempt_ = count > 0 ? AttemptEnd::Garbled : AttemptEnd::Silent;
    if (count > 0) {
      AwaitQuietLine();
    } else {
      SilentSince_ = Clock::MonotonicMs();
      SilentRequest_.assign(byMessage.begin(), byMessage.begin() + iLength);
    }
    return false;
  }
  ++RepliesReceived_;
  LastAttempt_ = AttemptEnd::Reply;
  RXLength = control->ExtractRXResponse(RXBuffer, 512, count);
  return true;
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
