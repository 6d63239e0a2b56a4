#include "support/ModelLine.h"

#include <algorithm>

#include "support/FakeClock.h"
#include "support/InstrumentSim.h"

namespace {
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }
const char* FaultName(ModelLine::Fault fault) {
  static constexpr const char* kNames[] = {"",          "request lost", "reply lost",         "bad CRC",
                                           "cut short", "noise",        "another unit's frame", "held"};
  return kNames[static_cast<int>(fault)];
}
}  // namespace

qint64 ModelLine::Draw(qint64 lo, qint64 hi) {
  return hi <= lo ? lo : std::uniform_int_distribution<qint64>(lo, hi)(rng_);
}

bool ModelLine::Chance(int percent) { return percent > 0 && Draw(0, 99) < percent; }

int ModelLine::RequestOf(const std::vector<int32_t>& values) const {
  // A read may ask for more registers than it takes: its values begin the reply's.
  for (const auto& [carried, index] : replies_)
    if (carried.size() >= values.size() && std::equal(values.begin(), values.end(), carried.begin())) return index;
  return -1;
}

void ModelLine::Note(qint64 us, const QString& text) {
  if (note) note(QStringLiteral("%1 model: %2").arg(us / 1000).arg(text));
}

// The reply a unit gives a request, with fresh values for a read.
QByteArray ModelLine::Answer(const UnitState& state, const QByteArray& request, std::vector<int32_t>& values) {
  const auto function = static_cast<uint8_t>(request[1]);
  const int quantity = (static_cast<uint8_t>(request[4]) << 8) | static_cast<uint8_t>(request[5]);
  if (function == 16) return InstrumentSim::WithCrc(request.left(6));
  if (function != 3) return {};
  const int bytes = state.unit.words16 ? 2 * quantity : 4 * quantity;
  QByteArray reply = request.left(2);
  reply += static_cast<char>(bytes);
  for (bool unique = false; !unique;) {
    values.clear();
    // Never -1: the byte-order register reads -1 only from a unit that sends its low byte first.
    for (int i = 0; i < bytes / 4; ++i)
      values.push_back(static_cast<int32_t>(Draw(0, 0xFFFFFFFELL) - 0x7FFFFFFFLL));
    unique = !replies_.contains(values);
  }
  for (const int32_t v : values)
    for (int b = 3; b >= 0; --b) reply += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return InstrumentSim::WithCrc(reply);
}

bool ModelLine::SendMessage(std::span<uint8_t> buffer, int16_t& length) {
  if (!open_ || length <= 0) return true;
  FollowClock();
  const QByteArray request(reinterpret_cast<const char*>(buffer.data()), length);
  const auto n = static_cast<qint64>(request.size());
  Request heard{request, nowUs_, Fault::None, 0, {}};
  // The request reaches the units once it has crossed the line (and the network).
  qint64 inUs = nowUs_ + n * kCharacterUs;
  if (gateway_.on) {
    inUs = std::max(nowUs_ + Draw(gateway_.minUs, gateway_.maxUs), lastRequestInUs_) + n * kCharacterUs;
    lastRequestInUs_ = inUs;
  }
  if (faultsOn_ && Chance(faults_.percent) && !faults_.kinds.empty())
    heard.fault = faults_.kinds[static_cast<size_t>(Draw(0, static_cast<qint64>(faults_.kinds.size()) - 1))];
  const int index = static_cast<int>(requests_.size());
  Note(nowUs_, QStringLiteral("request #%1 %2%3").arg(index).arg(Hex(request), heard.fault == Fault::None ? QString() : QStringLiteral(", ") + QLatin1StringView(FaultName(heard.fault))));
  struck_ = struck_ || heard.fault != Fault::None;
  const auto unit = units_.find(static_cast<uint8_t>(request[0]));
  if (heard.fault == Fault::DropRequest || unit == units_.end()) {
    requests_.push_back(heard);
    return true;
  }
  UnitState& state = unit->second;
  QByteArray reply = Answer(state, request, heard.values);
  if (!heard.values.empty()) replies_[heard.values] = index;
  // A unit answers one request at a time, in the order heard: 3.5 characters
  // of silence, then its own time.
  const bool slow = state.unit.slowFromUs >= 0 && inUs >= state.unit.slowFromUs;
  const qint64 delayUs = slow ? state.unit.slowUs : state.unit.replyUs + Draw(0, state.unit.jitterUs);
  qint64 startUs = std::max(inUs + kCharacterUs * 7 / 2 + delayUs, state.freeUs);
  const qint64 frameUs = kCharacterUs * reply.size();
  switch (heard.fault) {
    case Fault::DropReply: reply.clear(); break;
    case Fault::BadCrc: reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x5A); break;
    case Fault::Truncate: reply.truncate(static_cast<qsizetype>(Draw(1, reply.size() - 1))); break;
    case Fault::Noise: {
      QByteArray noise;
      for (qint64 i = Draw(1, 4); i > 0; --i) noise += static_cast<char>(Draw(0, 255));
      Emit(noise, nowUs_ + Draw(0, 1000000));
      break;
    }
    case Fault::OtherUnit: {
      // From an address the program never asks.
      UnitState other{state.unit, 0};
      other.unit.address = 99;
      QByteArray otherRequest = request;
      otherRequest[0] = static_cast<char>(other.unit.address);
      std::vector<int32_t> ignored;
      const QByteArray frame = Answer(other, otherRequest, ignored);
      if (!frame.isEmpty()) Emit(frame, nowUs_ + Draw(0, 1000000));
      break;
    }
    case Fault::Hold: heard.lateUs = Draw(1000000, std::max<qint64>(1000000, faults_.holdMaxUs)); break;
    default: break;
  }
  if (heard.fault == Fault::Hold) {
    // Held while the unit answers the requests after it.
    if (!reply.isEmpty()) Emit(reply, inUs + heard.lateUs);
  } else {
    state.freeUs = startUs + frameUs + kCharacterUs * 7 / 2;
    if (!reply.isEmpty()) state.freeUs = Emit(reply, startUs) + kCharacterUs * 7 / 2;
  }
  requests_.push_back(heard);
  Hand(nowUs_);
  return true;
}

qint64 ModelLine::Emit(QByteArray frame, qint64 startUs) {
  const qint64 lengthUs = kCharacterUs * frame.size();
  // One frame at a time on the line.
  std::erase_if(busy_, [this](const std::pair<qint64, qint64>& f) { return f.second < nowUs_ - 20000000; });
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& [from, to] : busy_)
      if (startUs < to && from < startUs + lengthUs) {
        startUs = to;
        moved = true;
      }
  }
  busy_.emplace_back(startUs, startUs + lengthUs + kCharacterUs * 7 / 2);
  Note(startUs, QStringLiteral("on the line %1").arg(Hex(frame)));
  if (!gateway_.on) {
    for (qsizetype i = 0; i < frame.size(); ++i) {
      const qint64 atUs = startUs + (i + 1) * kCharacterUs;
      Deliver(atUs, frame.mid(i, 1), atUs);
    }
    return startUs + lengthUs;
  }
  // Through the network: whole, or in pieces with gaps between them.
  qint64 atUs = startUs + lengthUs + Draw(gateway_.minUs, gateway_.maxUs);
  if (frame.size() > 1 && (faultsOn_ || gateway_.maxGapUs < 200000) && Chance(gateway_.splitPercent)) {
    const qsizetype cut = static_cast<qsizetype>(Draw(1, frame.size() - 1));
    const qint64 gapUs = Draw(0, gateway_.maxGapUs);
    if (gapUs >= 200000) struck_ = true;
    Deliver(atUs - kCharacterUs * (frame.size() - cut), frame.left(cut), startUs + kCharacterUs * cut);
    Deliver(atUs + gapUs, frame.mid(cut), startUs + lengthUs);
  } else {
    Deliver(atUs, frame, startUs + lengthUs);
  }
  return startUs + lengthUs;
}

void ModelLine::Deliver(qint64 dueUs, QByteArray bytes, qint64 lineUs) {
  if (gateway_.on) {
    // In the order the bytes left the line: not before what left it earlier,
    // and what left it later not before these.
    for (const Pending& p : pending_)
      if (p.lineUs < lineUs) dueUs = std::max(dueUs, p.dueUs);
    for (Pending& p : pending_)
      if (p.lineUs > lineUs) p.dueUs = std::max(p.dueUs, dueUs);
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.dueUs < b.dueUs; });
  }
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), dueUs,
                                   [](qint64 due, const Pending& p) { return due < p.dueUs; });
  pending_.insert(at, {dueUs, std::move(bytes), lineUs});
}

void ModelLine::MoveOn(qint64 us) {
  nowUs_ += us;
  const qint64 ms = nowUs_ / 1000 - clockUs_ / 1000;
  clockUs_ = nowUs_;
  if (ms > 0) clock_.Advance(ms);
  seenClockMs_ = clock_.PeekMs();
}

void ModelLine::FollowClock() {
  const qint64 clockMs = clock_.PeekMs();
  if (seenClockMs_ >= 0 && clockMs > seenClockMs_) {
    nowUs_ += 1000 * (clockMs - seenClockMs_);
    clockUs_ = nowUs_;
  }
  seenClockMs_ = clockMs;
  Hand(nowUs_);
}

void ModelLine::Hand(qint64 uptoUs) {
  while (!pending_.empty() && pending_.front().dueUs <= uptoUs) {
    buffer_ += pending_.front().bytes;
    pending_.pop_front();
    event_ = true;
  }
}

bool ModelLine::FlushRXBuffer() {
  FollowClock();
  buffer_.clear();
  return true;
}

int16_t ModelLine::GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t bufferLength) {
  FollowClock();
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  return static_cast<int16_t>(n);
}

int16_t ModelLine::ExtractRXResponse(std::span<uint8_t> buffer, int16_t bufferLength, int16_t& bytesToExtract) {
  const auto n = std::min({static_cast<qsizetype>(static_cast<uint16_t>(bufferLength)),
                           static_cast<qsizetype>(static_cast<uint16_t>(bytesToExtract)), buffer_.size(),
                           static_cast<qsizetype>(buffer.size())});
  std::copy_n(buffer_.constData(), n, reinterpret_cast<char*>(buffer.data()));
  buffer_.remove(0, n);
  return static_cast<int16_t>(n);
}

// The control's rule: the wait ends once enough bytes are in after a byte
// came, or when a whole time-out passes without one.
void ModelLine::WaitForResponseBytes(int16_t minNumBytes, int32_t timeoutMs) {
  FollowClock();
  const qint64 timeoutUs = 1000LL * timeoutMs;
  while (true) {
    bool timedOut = false;
    if (!event_) {
      if (!pending_.empty() && pending_.front().dueUs - nowUs_ <= timeoutUs) {
        MoveOn(std::max<qint64>(0, pending_.front().dueUs - nowUs_));
        Hand(nowUs_);
      } else {
        MoveOn(timeoutUs);
        timedOut = true;
      }
    }
    event_ = false;
    if (buffer_.size() >= minNumBytes || timedOut) break;
  }
  // The program's reader held up: the line goes on meanwhile.
  if (faultsOn_ && Chance(faults_.stallPercent)) {
    const qint64 stallUs = Draw(0, faults_.stallMaxUs);
    Note(nowUs_, QStringLiteral("reader held %1 ms").arg(stallUs / 1000));
    MoveOn(stallUs);
    Hand(nowUs_);
    event_ = false;
  }
}
