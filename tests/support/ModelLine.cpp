#include "support/ModelLine.h"

#include <algorithm>

#include "support/FakeClock.h"
#include "support/InstrumentSim.h"

namespace {
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }
constexpr uint8_t kRead = 3;
constexpr uint8_t kWrite = 16;
constexpr uint8_t kIllegalDataAddress = 2;
constexpr uint8_t kIllegalDataValue = 3;
constexpr uint8_t kAddressNeverAsked = 99;
constexpr int kByteOrderRegister = 47;
constexpr int kRegisterSizeRegister = 48;
int Word(const QByteArray& bytes, qsizetype at) {
  return (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
}
// Values go on the line most significant byte first, as a unit that sends its high byte first does.
void AppendValue(QByteArray& frame, int32_t v, bool lsbFirst = false) {
  for (int k = 3; k >= 0; --k) {
    const int b = lsbFirst ? 3 - k : k;
    frame += static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  }
}
}  // namespace

const char* ModelLine::FaultName(Fault fault) {
  static constexpr const char* kNames[] = {"",
                                           "request lost",
                                           "reply lost",
                                           "bad CRC",
                                           "cut short",
                                           "noise",
                                           "another unit's frame",
                                           "held",
                                           "a byte damaged",
                                           "exception 04",
                                           "exception 06",
                                           "a frame collides",
                                           "from another address"};
  return kNames[static_cast<int>(fault)];
}

qint64 ModelLine::Draw(qint64 lo, qint64 hi) {
  return hi <= lo ? lo : std::uniform_int_distribution<qint64>(lo, hi)(rng_);
}

bool ModelLine::Chance(int percent) { return percent > 0 && Draw(0, 99) < percent; }

// Never -1: the byte-order register reads -1 only from a unit that sends its low byte first.
int32_t ModelLine::Fresh() {
  while (true) {
    const auto v = static_cast<int32_t>(Draw(0, 0xFFFFFFFELL) - 0x7FFFFFFFLL);
    if (given_.insert(v).second) return v;
  }
}

int32_t ModelLine::FreshValue() { return Fresh(); }

void ModelLine::AddUnit(const Unit& unit) {
  units_[unit.address] = {unit, 0, {}};
  if (unit.settings)
    units_[unit.address].held = {{kByteOrderRegister, unit.lsbFirst ? -1 : 0},
                                 {kRegisterSizeRegister, unit.words16 ? 0 : -1}};
}

const ModelLine::Unit& ModelLine::UnitNow(uint8_t address) const {
  static const Unit kNone;
  const auto u = units_.find(address);
  return u == units_.end() ? kNone : u->second.unit;
}

void ModelLine::FollowSettings(UnitState& state) {
  if (!state.unit.settings) return;
  state.unit.lsbFirst = state.held[kByteOrderRegister] == -1;
  state.unit.words16 = state.held[kRegisterSizeRegister] == 0;
}

bool ModelLine::Carried(size_t from, size_t to, uint8_t unit, int reg, int32_t value) const {
  for (size_t i = from; i < to && i < requests_.size(); ++i) {
    const Request& r = requests_[i];
    if (r.unit != unit || r.fault == Fault::DropReply || reg < r.first) continue;
    const auto at = static_cast<size_t>(reg - r.first);
    if (at < r.values.size() && r.values[at] == value) return true;
  }
  return false;
}

int ModelLine::Origin(int32_t value) const {
  const auto found = origin_.find(value);
  return found == origin_.end() ? -1 : found->second;
}

std::optional<int32_t> ModelLine::Holds(uint8_t unit, int reg) const {
  const auto u = units_.find(unit);
  if (u == units_.end()) return std::nullopt;
  const auto held = u->second.held.find(reg);
  if (held == u->second.held.end()) return std::nullopt;
  return held->second;
}

bool ModelLine::Lacks(uint8_t unit, int first, int count) const {
  const auto u = units_.find(unit);
  if (u == units_.end()) return true;
  const std::vector<bool>& has = u->second.unit.registers;
  if (has.empty()) return false;
  for (int r = first; r < first + count; ++r)
    if (r < 0 || static_cast<size_t>(r) >= has.size() || !has[static_cast<size_t>(r)]) return true;
  return false;
}

void ModelLine::Note(qint64 us, const QString& text) {
  if (note) note(QStringLiteral("%1 model: %2").arg(us / 1000).arg(text));
}

QByteArray ModelLine::ExceptionFrame(uint8_t address, uint8_t function, uint8_t code) const {
  QByteArray frame;
  frame += static_cast<char>(address);
  frame += static_cast<char>(function | 0x80);
  frame += static_cast<char>(code);
  return InstrumentSim::WithCrc(frame);
}

// The reply a unit gives a request: a write changes what it holds, a read
// gives what it holds, fresh values for registers never written.
QByteArray ModelLine::Answer(UnitState& state, const QByteArray& request, Request& heard) {
  if (heard.function != kRead && heard.function != kWrite) return {};
  const Unit& unit = state.unit;
  // A unit of words asked an odd number of them sends the first half of the last register.
  const int words = Word(request, 4);
  const bool halfRegister = heard.function == kRead && unit.words16 && words % 2 == 1;
  if (unit.settings && heard.function == kWrite && static_cast<uint8_t>(request[6]) != (unit.words16 ? 2 : 4) * words) {
    heard.exception = kIllegalDataValue;  // framed in the other register size
  } else if (Lacks(heard.unit, heard.first, heard.count + (halfRegister ? 1 : 0))) {
    heard.exception = kIllegalDataAddress;
  } else if (heard.fault == Fault::Exception04 || heard.fault == Fault::Exception06) {
    heard.exception = heard.fault == Fault::Exception04 ? 4 : 6;
  }
  if (heard.exception != 0) return ExceptionFrame(heard.unit, heard.function, heard.exception);
  if (heard.function == kWrite) {
    heard.executed = keepWrites_;
    for (int i = 0; i < heard.count && keepWrites_; ++i) {
      uint32_t v = 0;
      for (int b = 0; b < 4; ++b) v = (v << 8) | static_cast<uint8_t>(request[7 + 4 * i + (unit.lsbFirst ? 3 - b : b)]);
      state.held[heard.first + i] = static_cast<int32_t>(v);
    }
    const bool turns = heard.first <= kRegisterSizeRegister && kByteOrderRegister < heard.first + heard.count;
    if (unit.settings && keepWrites_ && turns) {
      FollowSettings(state);
      Note(nowUs_, QStringLiteral("unit %1 turns to %2, %3 byte first")
                       .arg(heard.unit)
                       .arg(state.unit.words16 ? "16-bit words" : "32-bit registers",
                            state.unit.lsbFirst ? "least significant" : "most significant"));
    }
    return InstrumentSim::WithCrc(request.left(6));
  }
  QByteArray reply = request.left(2);
  reply += static_cast<char>(halfRegister ? 2 * words : 4 * heard.count);
  const auto index = static_cast<int>(requests_.size());
  const auto value = [&](int reg) {
    const auto held = state.held.find(reg);
    if (held != state.held.end()) return held->second;
    const int32_t v = Fresh();
    origin_.emplace(v, index);
    return v;
  };
  for (int i = 0; i < heard.count; ++i) {
    const int32_t v = value(heard.first + i);
    heard.values.push_back(v);
    AppendValue(reply, v, unit.lsbFirst);
  }
  if (halfRegister) {
    QByteArray last;
    AppendValue(last, value(heard.first + heard.count), unit.lsbFirst);
    reply += last.left(2);
  }
  return InstrumentSim::WithCrc(reply);
}

uint8_t ModelLine::OtherAddressThan(uint8_t address) {
  std::vector<uint8_t> others;
  for (const uint8_t a : faults_.otherAddresses)
    if (a != address) others.push_back(a);
  return others.empty() ? kAddressNeverAsked
                        : others[static_cast<size_t>(Draw(0, static_cast<qint64>(others.size()) - 1))];
}

QByteArray ModelLine::OtherFrame(const UnitState& state, const QByteArray& request) {
  const uint8_t address = OtherAddressThan(static_cast<uint8_t>(request[0]));
  QByteArray frame;
  frame += static_cast<char>(address);
  const auto function = static_cast<uint8_t>(request[1]);
  if (address == kAddressNeverAsked) {
    // As a reply to the same request, from an address the program never asks.
    if (function == kWrite) return InstrumentSim::WithCrc(frame + request.mid(1, 5));
    if (function != kRead) return {};
    const int quantity = Word(request, 4);
    const int bytes = state.unit.words16 ? 2 * quantity : 4 * quantity;
    frame += static_cast<char>(kRead);
    frame += static_cast<char>(bytes);
    for (int i = 0; i < bytes / 4; ++i) AppendValue(frame, Fresh());
    return InstrumentSim::WithCrc(frame);
  }
  // From a unit the program polls, answering someone else: a frame of a
  // shape the program never asks for (a frame of a shape it asks for, from
  // a unit it asks, that nobody sent for is that unit's reply to any rule).
  const auto addBytes = [&](qint64 n) {
    for (qint64 i = 0; i < n; ++i) frame += static_cast<char>(Draw(0, 255));
  };
  const qint64 shape = Draw(0, 2);
  if (shape == 0) {  // a single register written
    frame += static_cast<char>(6);
    addBytes(4);
  } else {  // input registers, or one 16-bit word more than whole registers
    const qint64 bytes = shape == 1 ? 4 * Draw(1, 62) : 4 * Draw(0, 61) + 2;
    frame += static_cast<char>(shape == 1 ? 4 : kRead);
    frame += static_cast<char>(bytes);
    addBytes(bytes);
  }
  return InstrumentSim::WithCrc(frame);
}

bool ModelLine::WellFormed(const QByteArray& request, bool words16) {
  if (request.size() < 8 || InstrumentSim::WithCrc(request.left(request.size() - 2)) != request) return false;
  const auto function = static_cast<uint8_t>(request[1]);
  const int quantity = Word(request, 4);
  if (function == kRead) return request.size() == 8 && quantity >= 1 && quantity <= 125;
  if (function != kWrite || request.size() < 11) return false;
  const int bytes = static_cast<uint8_t>(request[6]);
  return request.size() == 9 + bytes && bytes > 0 && bytes == (words16 ? 2 : 4) * quantity;
}

bool ModelLine::HeardClean(size_t request) const {
  if (request >= requests_.size()) return false;
  const Request& r = requests_[request];
  if (r.fault != Fault::None || r.replyFrame <= 0) return false;
  const FrameRecord& reply = frameRecords_[static_cast<size_t>(r.replyFrame - 1)];
  // Whole within the reply wait (a margin for the program's whole
  // milliseconds), its pieces never so far apart that it may be taken for cut short.
  constexpr qint64 kWaitUs = 1000LL * (1000 - 2);
  constexpr qint64 kGapUs = 200000;
  if (reply.garbled || reply.handed < reply.size || reply.lastUs > r.sentUs + kWaitUs || reply.longestGapUs >= kGapUs)
    return false;
  const auto from = std::ranges::lower_bound(handedOver_, std::pair<qint64, int>{r.sentUs, 0});
  for (auto it = from; it != handedOver_.end() && it->first <= reply.lastUs; ++it)
    if (it->second != r.replyFrame) return false;
  return true;
}

bool ModelLine::SendMessage(std::span<uint8_t> buffer, int16_t& length) {
  if (!open_ || length <= 0) return true;
  FollowClock();
  const QByteArray request(reinterpret_cast<const char*>(buffer.data()), length);
  const auto n = static_cast<qint64>(request.size());
  Request heard{request, nowUs_, Fault::None, 0, static_cast<uint8_t>(request[0]), 0, 0, 0, 0, {}};
  const auto unit = units_.find(heard.unit);
  const bool known = unit != units_.end();
  // A unit whose size is written is framed for in either size until the program has found it.
  heard.wellFormed = WellFormed(request, known && unit->second.unit.words16) ||
                     (known && unit->second.unit.settings && WellFormed(request, !unit->second.unit.words16));
  if (!heard.wellFormed)
    misdeeds_.push_back(
        QStringLiteral("request #%1 is no whole, well-formed request: %2").arg(requests_.size()).arg(Hex(request)));
  if (n >= 8) {
    heard.function = static_cast<uint8_t>(request[1]);
    heard.first = Word(request, 2);
    const bool words16 = unit != units_.end() && unit->second.unit.words16;
    heard.words16 = words16;
    if (heard.function == kRead) heard.count = (words16 ? 2 * Word(request, 4) : 4 * Word(request, 4)) / 4;
    if (heard.function == kWrite && n >= 9) heard.count = static_cast<uint8_t>(request[6]) / 4;
  }
  // The request reaches the units once it has crossed the line (and the network).
  qint64 inUs = nowUs_ + n * kCharacterUs;
  if (gateway_.on) {
    inUs = std::max(nowUs_ + Draw(gateway_.minUs, gateway_.maxUs), lastRequestInUs_) + n * kCharacterUs;
    lastRequestInUs_ = inUs;
  }
  Scripted scripted;
  const bool directed = !script_.empty();
  if (directed) {
    scripted = script_.front();
    script_.pop_front();
    heard.fault = scripted.fault;
  } else if (faultsOn_ && Chance(faults_.percent) && !faults_.kinds.empty() &&
             (faults_.onlyRegister < 0 || (heard.first <= faults_.onlyRegister &&
                                           faults_.onlyRegister < heard.first + std::max(heard.count, 1)))) {
    heard.fault = faults_.kinds[static_cast<size_t>(Draw(0, static_cast<qint64>(faults_.kinds.size()) - 1))];
  }
  const auto index = static_cast<int>(requests_.size());
  Note(nowUs_, QStringLiteral("request #%1 %2%3%4")
                   .arg(index)
                   .arg(Hex(request),
                        heard.fault == Fault::None ? QString()
                                                   : QStringLiteral(", ") + QLatin1StringView(FaultName(heard.fault)),
                        heard.wellFormed ? QString() : QStringLiteral(", ignored: no whole request")));
  struck_ = struck_ || heard.fault != Fault::None;
  strikes_ += heard.fault != Fault::None ? 1 : 0;
  // A unit ignores a frame that is no whole request of its function, as a damaged one.
  if (heard.fault == Fault::DropRequest || unit == units_.end() || !heard.wellFormed) {
    requests_.push_back(heard);
    return true;
  }
  UnitState& state = unit->second;
  heard.exception = scripted.exception;
  QByteArray reply = Answer(state, request, heard);
  // A unit answers one request at a time, in the order heard: 3.5 characters
  // of silence, then its own time.
  const Unit& u = state.unit;
  const bool slow = u.slowFromUs >= 0 && inUs >= u.slowFromUs && (u.slowToUs < 0 || inUs < u.slowToUs);
  const qint64 delayUs = slow ? u.slowUs + Draw(0, u.slowJitterUs) : u.replyUs + Draw(0, u.jitterUs);
  const qint64 startUs = std::max(inUs + kCharacterUs * 7 / 2 + delayUs, state.freeUs);
  const qint64 frameUs = kCharacterUs * reply.size();
  switch (heard.fault) {
    case Fault::DropReply: reply.clear(); break;
    case Fault::BadCrc: reply[reply.size() - 1] = static_cast<char>(reply.back() ^ 0x5A); break;
    case Fault::Damage: {
      const auto at = scripted.byte >= 0 ? std::min<qsizetype>(scripted.byte, reply.size() - 1) : static_cast<qsizetype>(Draw(0, reply.size() - 1));
      const QByteArray whole = reply;
      // Damage the check cannot see (a shorter frame at its head that
      // passes by chance, one time in 65,536) is no fault of a rule's.
      do {
        const auto mask = scripted.mask != 0 ? scripted.mask : static_cast<uint8_t>(Draw(1, 255));
        reply = whole;
        reply[at] = static_cast<char>(reply[at] ^ mask);
      } while (scripted.mask == 0 && PassesAsFrame(reply, at + 1));
      break;
    }
    case Fault::Truncate: reply.truncate(static_cast<qsizetype>(Draw(1, reply.size() - 1))); break;
    case Fault::Noise: {
      QByteArray noise;
      for (qint64 i = Draw(1, 4); i > 0; --i) noise += static_cast<char>(Draw(0, 255));
      Emit(noise, nowUs_ + Draw(0, 1000000));
      break;
    }
    case Fault::OtherUnit: {
      const QByteArray frame = OtherFrame(state, request);
      if (!frame.isEmpty()) Emit(frame, nowUs_ + Draw(0, 1000000));
      break;
    }
    case Fault::OtherAddress:
      if (!reply.isEmpty()) {
        reply[0] = static_cast<char>(OtherAddressThan(heard.unit));
        reply = InstrumentSim::WithCrc(reply.left(reply.size() - 2));
      }
      break;
    case Fault::Hold: {
      const bool echo = heard.function == kWrite && heard.exception == 0 && faults_.echoHoldMaxUs > 0;
      const qint64 maxUs = echo ? faults_.echoHoldMaxUs : faults_.holdMaxUs;
      heard.lateUs = directed ? scripted.lateUs : Draw(1000000, std::max<qint64>(1000000, maxUs));
    } break;
    default: break;
  }
  if (heard.fault == Fault::Hold) {
    // Held while the unit answers the requests after it; some held replies
    // go on the line whatever is on it.
    if (!reply.isEmpty()) {
      Emit(reply, inUs + heard.lateUs, !directed && Chance(faults_.bargePercent));
      heard.replyFrame = frames_;
    }
  } else {
    state.freeUs = startUs + frameUs + kCharacterUs * 7 / 2;
    if (!reply.isEmpty()) {
      state.freeUs = Emit(reply, startUs, false, scripted.cut) + kCharacterUs * 7 / 2;
      heard.replyFrame = frames_;
    }
    if (heard.fault == Fault::Collide && !reply.isEmpty()) {
      // Another unit's frame during the reply: both garbled where they overlap.
      const QByteArray other = OtherFrame(state, request);
      const qint64 otherUs = kCharacterUs * other.size();
      if (!other.isEmpty())
        Emit(other, std::max(inUs, startUs + Draw(kCharacterUs - otherUs, frameUs - kCharacterUs)), true);
    }
  }
  requests_.push_back(heard);
  Hand(nowUs_);
  return true;
}

qint64 ModelLine::Emit(QByteArray frame, qint64 startUs, bool barges, qsizetype cut) {
  const qint64 lengthUs = kCharacterUs * frame.size();
  // One frame at a time on the line, but for one that barges in.
  std::erase_if(busy_, [this](const Airtime& f) { return f.toUs < nowUs_ - 20000000; });
  for (bool moved = !barges; moved;) {
    moved = false;
    for (const Airtime& f : busy_)
      if (!f.barges && startUs < f.toUs && f.fromUs < startUs + lengthUs) {
        startUs = f.toUs;
        moved = true;
      }
  }
  const int id = ++frames_;
  frameRecords_.push_back({frame.size(), 0, 0, false});
  // Frames that overlap garble each other's characters where they overlap.
  const auto character = [](qint64 us, bool end) { return static_cast<qsizetype>((us + (end ? kCharacterUs - 1 : 0)) / kCharacterUs); };
  for (const Airtime& f : busy_) {
    const qint64 from = std::max(f.fromUs, startUs);
    const qint64 to = std::min(f.endUs, startUs + lengthUs);
    if (from >= to) continue;
    struck_ = true;
    frameRecords_[static_cast<size_t>(f.frame - 1)].garbled = true;
    frameRecords_[static_cast<size_t>(id - 1)].garbled = true;
    Note(from, QStringLiteral("frames collide for %1 us").arg(to - from));
    Garble(f.frame, character(from - f.fromUs, false), character(to - f.fromUs, true));
    for (qsizetype i = character(from - startUs, false); i < character(to - startUs, true) && i < frame.size(); ++i)
      frame[i] = static_cast<char>(frame[i] ^ Draw(1, 255));
  }
  busy_.push_back({startUs, startUs + lengthUs, startUs + lengthUs + kCharacterUs * 7 / 2, id, barges});
  Note(startUs, QStringLiteral("on the line %1").arg(Hex(frame)));
  if (!gateway_.on) {
    for (qsizetype i = 0; i < frame.size(); ++i) {
      const qint64 atUs = startUs + (i + 1) * kCharacterUs;
      Deliver({atUs, frame.mid(i, 1), atUs, id, i});
    }
    return startUs + lengthUs;
  }
  // Through the network: whole, or in pieces with gaps between them.
  const qint64 atUs = startUs + lengthUs + Draw(gateway_.minUs, gateway_.maxUs);
  const bool split = frame.size() > 1 && (cut > 0 || ((faultsOn_ || gateway_.maxGapUs < 200000) && Chance(gateway_.splitPercent)));
  if (!split) {
    Deliver({atUs, frame, startUs + lengthUs, id, 0});
    return startUs + lengthUs;
  }
  const bool scripted = cut > 0;
  cut = scripted ? std::min(cut, frame.size() - 1) : static_cast<qsizetype>(Draw(1, frame.size() - 1));
  const qint64 gapUs = scripted ? 0 : Draw(0, gateway_.maxGapUs);
  if (gapUs >= 200000) struck_ = true;
  const qint64 firstUs = atUs - kCharacterUs * (frame.size() - cut);
  const qint64 restUs = gateway_.gapAfterFrame ? atUs + gapUs : std::max(atUs, firstUs + gapUs);
  Deliver({firstUs, frame.left(cut), startUs + kCharacterUs * cut, id, 0});
  Deliver({restUs, frame.mid(cut), startUs + lengthUs, id, cut});
  return startUs + lengthUs;
}

void ModelLine::Garble(int frame, qsizetype from, qsizetype to) {
  // Garbled again while the frame's bytes pass the check at its head by
  // chance (one time in 65,536): damage the check cannot see is no fault of a rule's.
  for (bool passes = true; passes;) {
    QByteArray bytes;
    bool garbled = false;
    for (Pending& p : pending_) {
      if (p.frame != frame) continue;
      for (qsizetype k = std::max(from, p.offset); k < to && k < p.offset + p.bytes.size(); ++k) {
        p.bytes[k - p.offset] = static_cast<char>(p.bytes[k - p.offset] ^ Draw(1, 255));
        garbled = true;
      }
      if (p.offset == bytes.size()) bytes += p.bytes;
    }
    passes = garbled && PassesAsFrame(bytes, from + 1);
  }
}

bool ModelLine::PassesAsFrame(const QByteArray& bytes, qsizetype shortest) {
  for (qsizetype n = std::max<qsizetype>(5, shortest); n <= bytes.size(); ++n)
    if (InstrumentSim::WithCrc(bytes.left(n - 2)) == bytes.left(n)) return true;
  return false;
}

void ModelLine::Deliver(Pending pending) {
  if (gateway_.on) {
    // In the order the bytes left the line: not before what left it earlier,
    // and what left it later not before these.
    for (const Pending& p : pending_)
      if (p.lineUs < pending.lineUs) pending.dueUs = std::max(pending.dueUs, p.dueUs);
    for (Pending& p : pending_)
      if (p.lineUs > pending.lineUs) p.dueUs = std::max(p.dueUs, pending.dueUs);
    // Bytes handed over at one moment keep that order too (noise that left the
    // line after a frame never lands inside it).
    const auto before = [](const Pending& a, const Pending& b) {
      return a.dueUs < b.dueUs || (a.dueUs == b.dueUs && a.lineUs < b.lineUs);
    };
    std::stable_sort(pending_.begin(), pending_.end(), before);
    pending_.insert(std::upper_bound(pending_.begin(), pending_.end(), pending, before), std::move(pending));
    return;
  }
  const auto at = std::upper_bound(pending_.begin(), pending_.end(), pending.dueUs,
                                   [](qint64 due, const Pending& p) { return due < p.dueUs; });
  pending_.insert(at, std::move(pending));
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
    const Pending& p = pending_.front();
    buffer_ += p.bytes;
    FrameRecord& record = frameRecords_[static_cast<size_t>(p.frame - 1)];
    if (record.handed > 0) record.longestGapUs = std::max(record.longestGapUs, p.dueUs - record.lastUs);
    record.handed += p.bytes.size();
    record.lastUs = p.dueUs;
    handedOver_.emplace_back(p.dueUs, p.frame);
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
