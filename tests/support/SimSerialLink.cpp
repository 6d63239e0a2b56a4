/*
 * Each request is handed to the InstrumentSim, whose reply chunks become entries in `pending_`,
 * ordered by due time on the link's own microsecond time line. Deliver moves entries that are due
 * into `buffer_`, which the read calls copy out (peek) or remove (extract). WaitForResponseBytes
 * moves that time line on, either to the next due entry or by a whole time-out, and MoveOn carries
 * the FakeClock along in whole milliseconds. FollowClock catches the line up when something else
 * has moved the clock on.
 */
#include "support/SimSerialLink.h"

#include <algorithm>

#include "support/FakeClock.h"
#include "support/InstrumentSim.h"

bool SimSerialLink::OpenPort(const QString& portName, int32_t baudRate, int16_t dataBits, const QString& parity,
                             int16_t stopBits) {
  opens.push_back({portName, baudRate, dataBits, parity, stopBits});
  // Once open, the port stays open, even if `openResult` has since been set to false.
  open = open || openResult;
  return open;
}

void SimSerialLink::ClosePort() {
  ++closeCalls;
  open = false;
}

bool SimSerialLink::FlushRXBuffer() {
  ++flushCalls;
  FollowClock();
  buffer_.clear();
  return true;
}

bool SimSerialLink::SendMessage(std::span<uint8_t> buffer, int16_t& length) {
  // The error number counts only for the call that failed: DeviceError() reads 0 after any later
  // call that did not fail.
  lastCallFailed_ = deviceError != 0;
  if (failSend || deviceError != 0) return false;
  // A closed port or an empty request succeeds without reaching the simulator.
  if (!open || length <= 0) return true;
  FollowClock();
  const auto n = std::min<size_t>(static_cast<size_t>(length), buffer.size());
  const QByteArray request(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(n));
  // At 9600 baud, characterUs_ = 11000000 / 9600 = 1145, so the silence is 1145 * 7 / 2 = 4007 us.
  // An 8-byte request sent at time 0 is then due at 8 * 1145 + 4007 = 13167 us, unless the unit is
  // busy until later.
  const qint64 silenceUs = characterUs_ * 7 / 2;
  const qint64 replyCharacterUs = unitCharacterUs_ > 0 ? unitCharacterUs_ : characterUs_;
  // Paced: the reply may start once the request has crossed the line and the
  // unit has finished its previous reply.
  qint64 due = std::max(nowUs_ + characterUs_ * static_cast<qint64>(n) + (unitStartUs_ == -1 ? silenceUs : unitStartUs_),
                        unitFreeUs_);
  const std::vector<InstrumentSim::Chunk> chunks = sim_.Respond(request);
  // Only a reply made of one chunk with a delay is put aside; the unit's free time is then
  // restored below, so later requests are not held up behind it.
  const bool aside = lateRepliesAside && characterUs_ > 0 && chunks.size() == 1 && chunks.front().delayMs > 0;
  if (lateRepliesAside && characterUs_ > 0 && !chunks.empty()) {
    // One frame after another on the line.
    std::erase_if(frames_, [this](const std::pair<qint64, qint64>& f) { return f.second < nowUs_; });
    const qint64 delayUs = 1000LL * chunks.front().delayMs;
    // The frame's length leaves out the first chunk's delay, because the frame starts once that
    // delay has passed.
    qint64 lengthUs = -delayUs;
    for (const InstrumentSim::Chunk& c : chunks) lengthUs += 1000LL * c.delayMs + replyCharacterUs * c.bytes.size();
    // The frame is slotted after any frame it would overlap. `due` is moved back by the delay
    // because the loop below adds the delay again.
    const qint64 from = LineFreeFor(due + delayUs, lengthUs);
    frames_.emplace_back(from, from + lengthUs + silenceUs);
    due = from - delayUs;
  }
  const qint64 freeBefore = unitFreeUs_;
  bool first = true;
  for (const InstrumentSim::Chunk& c : chunks) {
    due += 1000LL * c.delayMs;
    // Unpaced, each chunk arrives whole at its due time, which moves on only by the chunks'
    // delays.
    if (characterUs_ == 0) {
      pending_.push_back({due, c.bytes});
      continue;
    }
    for (const char byte : c.bytes) {
      due += replyCharacterUs;
      pending_.push_back({due, QByteArray(1, byte)});
    }
    first = false;
  }
  // `first` turns false only in the paced branch, so the unit's free time moves on only for a
  // paced reply that has at least one chunk.
  if (!first) unitFreeUs_ = aside ? freeBefore : due + silenceUs;
  // A stable sort keeps bytes that share a due time in their order of arrival, while merging them
  // with bytes still pending from earlier replies.
  std::stable_sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.dueUs < b.dueUs; });
  // An unpaced reply with no delay is due now, so it is already in the buffer when SendMessage
  // returns.
  Deliver(nowUs_);
  if (afterSend) afterSend();
  return true;
}

void SimSerialLink::MoveOn(qint64 us) {
  nowUs_ += us;
  // Only whole milliseconds crossed move the clock. For example, going from 1500 us to 2700 us
  // advances the clock by 2 - 1 = 1 ms, and the remainder counts towards the next call.
  const qint64 ms = nowUs_ / 1000 - clockUs_ / 1000;
  clockUs_ = nowUs_;
  if (ms > 0) clock_.Advance(ms);
  // Recording the clock here stops FollowClock from counting this link's own advance a second
  // time.
  seenClockMs_ = clock_.PeekMs();
}

qint64 SimSerialLink::LineFreeFor(qint64 startUs, qint64 lengthUs) const {
  // The scan repeats, because moving past one frame can land the start inside another frame
  // already checked.
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [from, to] : frames_) {
      if (startUs < to && from < startUs + lengthUs) {
        startUs = to;
        moved = true;
      }
    }
  }
  return startUs;
}

void SimSerialLink::FollowClock() {
  // A paced line goes on in its own time: what arrived while the program
  // slept or counted time is in the buffer.
  const qint64 clockMs = clock_.PeekMs();
  // Only a paced line follows the clock, and only after a first look has set `seenClockMs_`.
  if (characterUs_ > 0 && seenClockMs_ >= 0 && clockMs > seenClockMs_) {
    nowUs_ += 1000 * (clockMs - seenClockMs_);
    clockUs_ = nowUs_;
    Deliver(nowUs_);
  }
  seenClockMs_ = clockMs;
}

void SimSerialLink::Deliver(qint64 uptoUs) {
  while (!pending_.empty() && pending_.front().dueUs <= uptoUs) {
    buffer_ += pending_.front().bytes;
    pending_.pop_front();
    eventSet_ = true;
  }
}

int16_t SimSerialLink::GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) {
  lastCallFailed_ = false;
  FollowClock();
  // The length is read as unsigned 16 bits, so a negative value does not produce a negative count.
  // The bytes stay in the buffer.
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  return static_cast<int16_t>(n);
}

int16_t SimSerialLink::ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) {
  lastCallFailed_ = false;
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)),
                           static_cast<qsizetype>(static_cast<uint16_t>(bytesToExtract)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  // The copied bytes leave the buffer; bytes beyond `n` stay there for the next extract.
  buffer_.remove(0, n);
  return static_cast<int16_t>(n);
}

void SimSerialLink::WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) {
  ++waitCalls;
  lastCallFailed_ = deviceError != 0;
  if (deviceError != 0) return;
  FollowClock();
  const qint64 timeoutUs = 1000LL * timeoutMs;
  while (true) {
    bool timedOut = false;
    // If bytes arrived since the last wait, the first pass spends no time. Each later pass waits a
    // full time-out measured from the current time, so the wait ends only after one whole time-out
    // passes with no byte.
    if (!eventSet_) {
      if (!pending_.empty() && pending_.front().dueUs - nowUs_ <= timeoutUs) {
        MoveOn(std::max<qint64>(0, pending_.front().dueUs - nowUs_));
        Deliver(nowUs_);
      } else {
        MoveOn(timeoutUs);
        timedOut = true;
      }
    }
    eventSet_ = false;
    // The wait can return with fewer than `minNumBytes` bytes after a time-out; the caller then
    // finds out how many arrived.
    if (buffer_.size() >= minNumBytes || timedOut) return;
  }
}
