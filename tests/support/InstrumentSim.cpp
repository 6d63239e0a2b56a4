/*
 * Simulates Modbus-style slave units behind a pseudo-terminal for tests. A serving thread reads
 * request bytes from the master side, cuts them into frames, computes replies from per-address
 * register tables and writes them back, optionally paced at a baud rate. Test code sets up units,
 * faults, delays and a gateway through setters that lock mutex_, and Respond and RespondOnTime use
 * up the queued faults one request at a time. A reply is sent at once, held aside until a due time
 * (late or slow replies), or passed through a gateway queue that a relay thread writes out in
 * order under gatewayMutex_. Start opens the port and starts both threads; Stop wakes them through
 * a pipe and a condition variable, joins them and closes every descriptor.
 */
#include "support/InstrumentSim.h"

#include <time.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <optional>

namespace {
// Function codes the simulated units serve, for reading and for writing multiple registers; any
// other code gets an illegal-function exception.
constexpr uint8_t kRead = 3;
constexpr uint8_t kWrite = 16;
// Exception codes, sent as the third byte of an exception reply.
constexpr uint8_t kIllegalFunction = 1;
constexpr uint8_t kIllegalAddress = 2;
constexpr uint8_t kIllegalValue = 3;
// Without a length of its own a frame ends at a pause on the line.
constexpr int kFrameGapMs = 20;

// The Modbus CRC-16: start from 0xFFFF, fold in each byte, then shift eight times, applying the
// reflected polynomial 0xA001 whenever the low bit shifted out is set.
uint16_t Crc16(const QByteArray& bytes) {
  uint16_t crc = 0xFFFF;
  for (const char ch : bytes) {
    crc ^= static_cast<uint8_t>(ch);
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
  }
  return crc;
}

// A frame needs at least address, function and two CRC bytes; the CRC of all but the last two
// bytes must equal those two bytes as Crc lays them out, low byte first.
bool CrcOk(const QByteArray& frame) {
  return frame.size() >= 4 && InstrumentSim::Crc(frame.left(frame.size() - 2)) == frame.right(2);
}

// A 16-bit field, high byte first, as start addresses and quantities are sent; the caller must
// make sure the frame holds at+1.
int Word(const QByteArray& frame, int at) {
  return (static_cast<uint8_t>(frame[at]) << 8) | static_cast<uint8_t>(frame[at + 1]);
}

// Replaces the last two bytes of a complete reply with the CRC of the rest, so a reply altered on
// purpose still passes the CRC check.
QByteArray Recrc(QByteArray reply) { return InstrumentSim::WithCrc(reply.left(reply.size() - 2)); }

int64_t MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Sleeps until an absolute monotonic time, so a run of byte times does not drift by the time spent
// between calls; clock_nanosleep returns EINTR as its result rather than through errno, hence the
// loop on that result.
void SleepUntil(int64_t ns) {
  const timespec due{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
  }
}

// Writes all of bytes, resuming after partial writes; false on any other error or on a write of
// zero bytes.
bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    // The master side is non-blocking, so a full terminal buffer gives EAGAIN: wait up to 100 ms
    // for room, then try again.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    done += n;
  }
  return true;
}
}  // namespace

InstrumentSim::~InstrumentSim() { Stop(); }

QByteArray InstrumentSim::Crc(const QByteArray& bytes) {
  const uint16_t crc = Crc16(bytes);
  QByteArray out;
  out.append(static_cast<char>(crc & 0xFF));
  out.append(static_cast<char>(crc >> 8));
  return out;
}

// Creates the unit at address, or resets an existing one to defaults with every register
// answerable; the values it held before are dropped.
void InstrumentSim::AddSlave(uint8_t address, bool registers32, bool littleEndian) {
  std::lock_guard lock(mutex_);
  Slave& s = slaves_[address];
  s = Slave{};
  s.registers32 = registers32;
  s.littleEndian = littleEndian;
  s.supported.fill(true);
  // The byte-order register follows the byte order set here; SetLittleEndian keeps the two in step
  // afterwards.
  s.values[kByteOrderRegister] = littleEndian ? -1 : 0;
}

// Like the other setters that index slaves_ with [], this makes an entry for an address not yet
// added.
void InstrumentSim::SetRegisters32(uint8_t address, bool registers32) {
  std::lock_guard lock(mutex_);
  slaves_[address].registers32 = registers32;
}

void InstrumentSim::SetLittleEndian(uint8_t address, bool littleEndian) {
  std::lock_guard lock(mutex_);
  Slave& s = slaves_[address];
  s.littleEndian = littleEndian;
  s.values[kByteOrderRegister] = littleEndian ? -1 : 0;
}

void InstrumentSim::SetRegister(uint8_t address, int reg, int32_t value) {
  std::lock_guard lock(mutex_);
  if (reg >= 0 && reg < kRegisters) slaves_[address].values[reg] = value;
}

int32_t InstrumentSim::Register(uint8_t address, int reg) const {
  std::lock_guard lock(mutex_);
  const auto it = slaves_.find(address);
  return it != slaves_.end() && reg >= 0 && reg < kRegisters ? it->second.values[reg] : 0;
}

void InstrumentSim::SetSupported(uint8_t address, int reg, bool supported) {
  std::lock_guard lock(mutex_);
  if (reg >= 0 && reg < kRegisters) slaves_[address].supported[reg] = supported;
}

// Unlike the other setters, this only touches an address already added.
void InstrumentSim::SetSilent(uint8_t address, bool silent) {
  std::lock_guard lock(mutex_);
  if (const auto it = slaves_.find(address); it != slaves_.end()) it->second.silent = silent;
}

void InstrumentSim::SetSilentFor(int ms) {
  std::lock_guard lock(mutex_);
  // Silences every address for ms of real monotonic time from now; zero or less ends the silence.
  // Requests heard during the window are still recorded.
  silentUntilNs_ = ms > 0 ? MonotonicNs() + static_cast<int64_t>(ms) * 1000000LL : 0;
}

// Pads or cuts the text to four characters and puts the first in the least significant byte: "AB"
// becomes "AB  " and 0x20204241, so a little-endian unit sends the characters in their order.
int32_t InstrumentSim::TextRegister(const QByteArray& fourChars) {
  const QByteArray padded = fourChars.leftJustified(4, ' ', true);
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(padded[b]);
  return static_cast<int32_t>(v);
}

void InstrumentSim::SetIdentity(uint8_t address, const Identity& id) {
  std::lock_guard lock(mutex_);
  Slave& s = slaves_[address];
  // A legacy unit cannot be asked for the newer identity registers, so reading them gets an
  // illegal-address exception; their values are still set.
  const bool legacy = id.unitType == kUnitLegacy;
  // Legacy units have none of the newer identity registers.
  s.supported[kUnitTypeRegister] = !legacy && !id.withoutUnitTypeRegister;
  s.supported[kFallbackMarkerRegister] = !legacy;
  s.values[kHardwareTypeRegister] = legacy ? 0 : 1;
  s.values[kUnitTypeRegister] = legacy ? 0 : id.unitType;
  s.values[kFallbackMarkerRegister] = id.unitType == kUnitTR21Standard ? 2 : 0;
  s.values[kBasicUnitTypeRegister] = legacy ? 0 : 5;
  s.values[kSerialNumberRegister] = id.serialNumber;
  s.values[kSlaveAddressRegister] = address;
  // Only the board bit of the status register changes; its other bits stay as they were.
  s.values[kStatusRegister] = id.hartBoard ? (s.values[kStatusRegister] | kHartBoardBit)
                                           : (s.values[kStatusRegister] & ~kHartBoardBit);
  // The version text is padded with spaces or cut to eight characters and split across two
  // consecutive text registers.
  const QByteArray version = id.softwareVersion.toLatin1().leftJustified(8, ' ', true);
  s.values[kSoftwareVersionRegister] = TextRegister(version.left(4));
  s.values[kSoftwareVersionRegister + 1] = TextRegister(version.mid(4));
  s.values[68] = id.secondOutput ? 300 : 0;
  s.values[69] = id.secondOutput ? 3000 : 0;
}

// Queues times copies, so zero or a negative count queues none; RespondOnTime takes one per
// request, in order, ahead of any register fault.
void InstrumentSim::QueueFault(Fault fault, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) faults_.push_back(fault);
}

void InstrumentSim::SetReplyDelay(int reg, int ms) {
  std::lock_guard lock(mutex_);
  if (ms > 0)
    replyDelayMs_[reg] = ms;
  else
    replyDelayMs_.erase(reg);
}

// A fault of kind None removes the register's fault.
void InstrumentSim::SetRegisterFault(int reg, Fault fault) {
  std::lock_guard lock(mutex_);
  if (fault.kind == FaultKind::None)
    registerFaults_.erase(reg);
  else
    registerFaults_[reg] = fault;
}

void InstrumentSim::QueueLateReply(int reg, int ms) {
  std::lock_guard lock(mutex_);
  lateReplies_.push_back({reg, ms});
}

void InstrumentSim::SetLateReplyObserver(std::function<void(int reg, int ms)> observer) {
  std::lock_guard lock(mutex_);
  lateReplyObserver_ = std::move(observer);
}

void InstrumentSim::QueueLostRequest(int reg) {
  std::lock_guard lock(mutex_);
  lostRequests_.push_back(reg);
}

void InstrumentSim::SetLostRequestObserver(std::function<void(int reg)> observer) {
  std::lock_guard lock(mutex_);
  lostRequestObserver_ = std::move(observer);
}

void InstrumentSim::QueueDamagedReply(int reg) {
  std::lock_guard lock(mutex_);
  damagedReplies_.push_back(reg);
}

void InstrumentSim::SetDamagedReplyObserver(std::function<void(int reg)> observer) {
  std::lock_guard lock(mutex_);
  damagedReplyObserver_ = std::move(observer);
}

// Drops queued and per-register faults and the queued late, lost and damaged replies; reply delays
// and observers stay as set.
void InstrumentSim::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  registerFaults_.clear();
  lateReplies_.clear();
  lostRequests_.clear();
  damagedReplies_.clear();
}

// A float for each register, returned as its bit pattern, that tells registers apart: the mantissa
// cycles from 1.0 to 9.9 and each 90 registers add a power of ten, so register 0 holds 1.0, 89
// holds 9.9, 90 holds 10.0 and 95 holds 15.0.
int32_t InstrumentSim::DistinctValue(int reg) {
  constexpr int kMantissas = 90;  // 1.0 to 9.9
  float value = static_cast<float>(10 + reg % kMantissas) / 10.0f;
  for (int e = 0; e < reg / kMantissas; ++e) value *= 10.0f;
  int32_t image = 0;
  std::memcpy(&image, &value, sizeof image);
  return image;
}

// The byte-order register keeps its value, so the unit's byte order still reads correctly.
void InstrumentSim::FillDistinct(uint8_t address) {
  std::lock_guard lock(mutex_);
  Slave& s = slaves_[address];
  for (int r = 0; r < kRegisters; ++r)
    if (r != kByteOrderRegister) s.values[r] = DistinctValue(r);
}

// A copy of every request heard so far, including those that got no reply.
std::vector<QByteArray> InstrumentSim::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int InstrumentSim::RequestCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(requests_.size());
}

void InstrumentSim::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

// An exception reply is the address, the function code with its top bit set, the exception code
// and the CRC.
QByteArray InstrumentSim::ExceptionReply(uint8_t address, uint8_t function, uint8_t code) {
  QByteArray r;
  r.append(static_cast<char>(address));
  r.append(static_cast<char>(function | 0x80));
  r.append(static_cast<char>(code));
  return WithCrc(r);
}

// The four bytes of a 32-bit register as the unit sends them, most significant first or reversed
// for a little-endian unit: 0x01020304 goes out as 01 02 03 04 or as 04 03 02 01.
QByteArray InstrumentSim::RegisterBytes(const Slave& slave, int reg) {
  const auto v = static_cast<uint32_t>(slave.values[reg]);
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);  // most significant first
    b[slave.littleEndian ? 3 - i : i] = byte;
  }
  return b;
}

// Serves a read of quantity registers from start; any request length other than 8 is an illegal
// value.
QByteArray InstrumentSim::ReadReply(const Slave& slave, const QByteArray& request) const {
  const auto address = static_cast<uint8_t>(request[0]);
  if (request.size() != 8) return ExceptionReply(address, kRead, kIllegalValue);
  const int start = Word(request, 2);
  const int quantity = Word(request, 4);
  // Data bytes asked for; a reply's byte count is one byte.
  const int bytes = slave.registers32 ? 4 * quantity : 2 * quantity;
  if (quantity < 1 || bytes > 252) return ExceptionReply(address, kRead, kIllegalValue);
  // Data is built from whole 32-bit registers and cut to the bytes asked for: a 16-bit unit asked
  // for 3 registers owes 6 bytes, so registers start and start+1 are read and the last 2 of their
  // 8 bytes are dropped.
  const int registers = (bytes + 3) / 4;
  for (int r = start; r < start + registers; ++r)
    if (r >= kRegisters || !slave.supported[r]) return ExceptionReply(address, kRead, kIllegalAddress);
  QByteArray data;
  for (int r = start; r < start + registers; ++r) data += RegisterBytes(slave, r);
  QByteArray reply;
  reply.append(static_cast<char>(address));
  reply.append(static_cast<char>(kRead));
  reply.append(static_cast<char>(bytes));
  reply += data.left(bytes);
  return WithCrc(reply);
}

// Serves a write of multiple registers: address, function, start, quantity, byte count, data and
// CRC.
QByteArray InstrumentSim::WriteReply(Slave& slave, const QByteArray& request) {
  const auto address = static_cast<uint8_t>(request[0]);
  if (request.size() < 9) return ExceptionReply(address, kWrite, kIllegalValue);
  const int start = Word(request, 2);
  const int quantity = Word(request, 4);
  const int byteCount = static_cast<uint8_t>(request[6]);
  // On a 16-bit unit quantity counts halves of 32-bit values and must be even: quantity 4 means 2
  // values, 8 data bytes and a 17-byte request.
  const int values = slave.registers32 ? quantity : quantity / 2;
  const bool shapeOk = quantity >= 1 && (slave.registers32 || quantity % 2 == 0) && byteCount == 4 * values &&
                       request.size() == byteCount + 9;
  if (!shapeOk) return ExceptionReply(address, kWrite, kIllegalValue);
  for (int r = start; r < start + values; ++r)
    if (r >= kRegisters || !slave.supported[r]) return ExceptionReply(address, kWrite, kIllegalAddress);
  for (int i = 0; i < values; ++i) {
    uint32_t v = 0;
    for (int b = 0; b < 4; ++b) {
      // Data starts at offset 7; a little-endian unit's four bytes are read in reverse, mirroring
      // RegisterBytes.
      const int at = 7 + 4 * i + (slave.littleEndian ? 3 - b : b);
      v = (v << 8) | static_cast<uint8_t>(request[at]);
    }
    slave.values[start + i] = static_cast<int32_t>(v);
  }
  // The reply echoes the address, function, start and quantity.
  return WithCrc(request.left(6));
}

QByteArray InstrumentSim::Answer(const QByteArray& request) {
  // No reply at all for a short frame, a bad CRC, an address with no unit, or a silent unit.
  if (request.size() < 4 || !CrcOk(request)) return {};  // a slave ignores a damaged frame
  const auto address = static_cast<uint8_t>(request[0]);
  const auto it = slaves_.find(address);
  if (it == slaves_.end() || it->second.silent) return {};
  const QByteArray frame = request.left(request.size() - 2);
  switch (static_cast<uint8_t>(request[1])) {
    case kRead: return ReadReply(it->second, request);
    case kWrite: return WriteReply(it->second, request);
    default: return ExceptionReply(address, static_cast<uint8_t>(frame[1]), kIllegalFunction);
  }
}

// The inclusive span of 32-bit registers that an 8-byte read to a known unit covers, and nothing
// for any other request: a 16-bit read of 3 words from 10 spans 10 to 11. A quantity of 0 gives an
// end before the start, so no register matches.
std::optional<std::pair<int, int>> InstrumentSim::RegistersRead(const QByteArray& request) const {
  if (request.size() != 8 || static_cast<uint8_t>(request[1]) != kRead) return std::nullopt;
  const auto slave = slaves_.find(static_cast<uint8_t>(request[0]));
  if (slave == slaves_.end()) return std::nullopt;
  const int start = Word(request, 2);
  const int quantity = Word(request, 4);
  const int registers = slave->second.registers32 ? quantity : (2 * quantity + 3) / 4;
  return std::pair{start, start + registers - 1};
}

// A register's fault strikes every request that asks for it, whatever the
// registers asked beside it.
std::map<int, InstrumentSim::Fault>::const_iterator InstrumentSim::FaultOfRegisters(const QByteArray& request) const {
  // Called with mutex_ held, from RespondOnTime. A request that is not a read to a known unit is
  // matched on its start register only.
  if (request.size() < 4 || registerFaults_.empty()) return registerFaults_.end();
  const std::optional<std::pair<int, int>> read = RegistersRead(request);
  const int first = read ? read->first : Word(request, 2);
  const auto it = registerFaults_.lower_bound(first);
  // lower_bound finds the lowest faulted register at or above the first one asked for, and that
  // fault counts only if the register lies within the span.
  return it != registerFaults_.end() && it->first <= (read ? read->second : first) ? it : registerFaults_.end();
}

std::optional<InstrumentSim::LateReply> InstrumentSim::TakeLateReply(const QByteArray& request) {
  std::lock_guard lock(mutex_);
  // Takes the first queued late reply whose register the read covers, so each entry delays one
  // request; a request that is not a read never takes one.
  const auto read = lateReplies_.empty() ? std::nullopt : RegistersRead(request);
  if (!read) return std::nullopt;
  const auto late = std::ranges::find_if(
      lateReplies_, [&](const LateReply& l) { return l.reg >= read->first && l.reg <= read->second; });
  if (late == lateReplies_.end()) return std::nullopt;
  const LateReply taken = *late;
  lateReplies_.erase(late);
  return taken;
}

std::optional<int> InstrumentSim::TakeQueuedRead(std::deque<int>& queue, const std::function<void(int)>& observer,
                                                 const QByteArray& request) {
  // The observer is copied under the lock and called after the lock is released, so it runs
  // without mutex_ held.
  std::function<void(int)> observe;
  int reg = 0;
  {
    std::lock_guard lock(mutex_);
    const auto read = queue.empty() ? std::nullopt : RegistersRead(request);
    if (!read) return std::nullopt;
    const auto queued = std::ranges::find_if(queue, [&](int r) { return r >= read->first && r <= read->second; });
    if (queued == queue.end()) return std::nullopt;
    reg = *queued;
    queue.erase(queued);
    observe = observer;
  }
  if (observe) observe(reg);
  return reg;
}

std::vector<InstrumentSim::Chunk> InstrumentSim::Respond(const QByteArray& request, ReplyKind* kind) {
  std::vector<Chunk> chunks = RespondOnTime(request);
  // A request that gets no reply leaves the lost, damaged and late queues untouched, so their
  // entries wait for a request that would be answered.
  if (chunks.empty()) return chunks;
  // A lost request drops the whole reply; RespondOnTime has already recorded the request.
  if (TakeQueuedRead(lostRequests_, lostRequestObserver_, request)) return {};
  if (TakeQueuedRead(damagedReplies_, damagedReplyObserver_, request)) {
    QByteArray& bytes = chunks.front().bytes;
    // XOR with 0x5A on a middle byte keeps the length but spoils the CRC.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
  }
  // slowMs_ is read once, so the late path and the normal path add the same value.
  const int slowMs = slowMs_;
  if (const std::optional<LateReply> taken = TakeLateReply(request)) {
    // The late time and the slow time add up; marking the chunks aside makes SendReply hold the
    // reply back instead of sending it in turn.
    chunks.front().delayMs += taken->ms + slowMs;
    for (Chunk& c : chunks) c.aside = true;
    if (kind) kind->late = taken;
    return chunks;
  }
  std::lock_guard lock(mutex_);
  // A register's delay holds the reply to any request that asks for it.
  if (request.size() >= 4 && !replyDelayMs_.empty()) {
    const std::optional<std::pair<int, int>> read = RegistersRead(request);
    const int first = read ? read->first : Word(request, 2);
    // As with register faults, only the lowest delayed register within the span counts, so only
    // one delay is added.
    const auto late = replyDelayMs_.lower_bound(first);
    if (late != replyDelayMs_.end() && late->first <= (read ? read->second : first)) chunks.front().delayMs += late->second;
  }
  // A slow unit's delay falls on every reply, and kind tells SendReply to keep those replies in
  // the order heard.
  chunks.front().delayMs += slowMs;
  if (kind) kind->slow = slowMs > 0;
  return chunks;
}

std::vector<InstrumentSim::Chunk> InstrumentSim::RespondOnTime(const QByteArray& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  // The request is recorded before any check, so a silent window or a lost request still shows in
  // Requests.
  if (silentUntilNs_ > 0 && MonotonicNs() < silentUntilNs_) return {};
  // A queued lost request is used up before the unit is asked, so it strikes even a request that
  // no unit would answer.
  if (!faults_.empty() && faults_.front().kind == FaultKind::LostRequest) {
    faults_.pop_front();
    return {};
  }
  QByteArray reply = Answer(request);
  std::optional<Fault> fault;
  // A queued fault is used up by this request even when it ends with no reply; a register's fault
  // applies only when none is queued, and it stays for later requests.
  if (!faults_.empty()) {
    fault = faults_.front();
    faults_.pop_front();
  } else if (const auto it = FaultOfRegisters(request); it != registerFaults_.end()) {
    fault = it->second;
  }
  if (!fault || fault->kind == FaultKind::None) {
    if (reply.isEmpty()) return {};
    return {Chunk{0, reply}};
  }
  const int p = fault->param;
  // An exception fault answers even where the unit would not, such as an unknown address, using
  // the request's own address and function; a zero parameter gives code 4.
  const bool exceptionOnRequest = fault->kind == FaultKind::Exception && request.size() >= 2;
  if (reply.isEmpty() && !exceptionOnRequest) return {};
  switch (fault->kind) {
    case FaultKind::None: break;  // handled above
    case FaultKind::Silence:
    case FaultKind::LostRequest: return {};
    case FaultKind::BadCrc: reply[reply.size() - 1] = static_cast<char>(reply[reply.size() - 1] ^ 0xFF); break;
    case FaultKind::Exception:
      reply = ExceptionReply(static_cast<uint8_t>(request.at(0)), static_cast<uint8_t>(request.at(1)),
                             static_cast<uint8_t>(p ? p : 4));
      break;
    // Chops p bytes from the end, or 3 when p is 0, but always leaves at least one byte.
    case FaultKind::Truncated: reply.chop(std::min<qsizetype>(p ? p : 3, reply.size() - 1)); break;
    case FaultKind::SplitWithGaps: {
      const int piece = p ? p : 2;
      std::vector<Chunk> chunks;
      // Pieces of p bytes, 2 by default, each after the first held 50 ms: a 9-byte reply becomes
      // chunks of 2, 2, 2, 2 and 1 bytes.
      for (qsizetype at = 0; at < reply.size(); at += piece) chunks.push_back({at ? 50 : 0, reply.mid(at, piece)});
      return chunks;
    }
    case FaultKind::TrailingGarbage: reply += QByteArray("\xAA\x55\x00", 3); break;
    case FaultKind::OtherAddress:
      // The address moves on by one and the CRC is recomputed, so only an address check can reject
      // the reply.
      reply[0] = static_cast<char>(reply[0] + 1);
      reply = Recrc(reply);
      break;
    case FaultKind::WrongFunction:
      reply[1] = 4;
      reply = Recrc(reply);
      break;
    case FaultKind::ShortByteCount:
      // Only a normal read reply is cut; an exception reply has the top bit set in its function
      // byte and passes unchanged. A byte count of 8 cut by 4 becomes 4, and four data bytes are
      // dropped before the CRC is recomputed.
      if (static_cast<uint8_t>(reply[1]) == kRead) {
        const int cut = std::min<int>(p ? p : 4, static_cast<uint8_t>(reply[2]));
        reply[2] = static_cast<char>(static_cast<uint8_t>(reply[2]) - cut);
        reply = WithCrc(reply.left(reply.size() - 2 - cut));
      }
      break;
    // A single chunk held p ms, or 1500 when p is 0, waited out in SendChunks rather than put
    // aside.
    case FaultKind::LateReply: return {Chunk{p ? p : 1500, reply}};
    case FaultKind::NoiseBefore: reply.prepend('\0'); break;
  }
  return {Chunk{0, reply}};
}

// ---------------------------------------------------------------------------
// Pseudo-terminal server

bool InstrumentSim::Start() {
  // Already running: the existing port and threads stay as they are.
  if (thread_.joinable()) return true;
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0) return false;
  if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
    Stop();
    return false;
  }
  portPath_ = QString::fromLocal8Bit(::ptsname(masterFd_));
  // The slave side is also opened here, so the terminal can be set raw before any client opens the
  // path.
  slaveFd_ = ::open(portPath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveFd_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    Stop();
    return false;
  }
  // Raw at once: a fresh pseudo-terminal echoes and cooks bytes.
  termios t{};
  if (::tcgetattr(slaveFd_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slaveFd_, TCSANOW, &t);
  }
  ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
  // Reset before the relay thread starts, since an earlier Stop left it set.
  relayStop_ = false;
  // The relay thread starts first, because Serve may hand bytes to the gateway queue as soon as it
  // runs.
  relayThread_ = std::thread([this] { Relay(); });
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void InstrumentSim::Stop() {
  if (thread_.joinable()) {
    const char stop = 'x';
    // A byte on the stop pipe wakes Serve's poll and any delay it is waiting out in SendChunks;
    // the byte is never read, so every later poll on the pipe returns at once too.
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
  }
  // Set under gatewayMutex_ and notified, so the relay thread sees it whether it is waiting on the
  // condition or sleeping.
  if (relayThread_.joinable()) {
    {
      std::lock_guard lock(gatewayMutex_);
      relayStop_ = true;
      gatewayWake_.notify_one();
    }
    relayThread_.join();
  }
  // Cleared only after both threads have ended, so nothing unsent is handed over after a later
  // Start.
  relayed_.clear();
  relayedDueNs_ = 0;
  aside_.clear();
  slowDueNs_ = 0;
  // Each descriptor is closed once and set to -1, so a later Stop, such as the destructor's after
  // an explicit call, closes nothing twice.
  for (int* fd : {&masterFd_, &slaveFd_, &stopPipe_[0], &stopPipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  portPath_.clear();
}

// Length of the request at the front of `pending` when its function says it;
// 0 when more bytes are needed; -1 when only a pause can end it.
int InstrumentSim::FrameLength(const QByteArray& pending) {
  // Fewer than two bytes do not yet show the function. A write's length is 9 plus the byte count
  // at offset 6, so 8 data bytes make a 17-byte request.
  if (pending.size() < 2) return 0;
  switch (static_cast<uint8_t>(pending[1])) {
    case kRead: return 8;
    case kWrite: return pending.size() < 7 ? 0 : 9 + static_cast<uint8_t>(pending[6]);
    default: return -1;
  }
}

bool InstrumentSim::SendReply(const std::vector<Chunk>& chunks, int requestBytes, int64_t arrivedNs,
                              const ReplyKind& kind) {
  // Paced, a reply starts once the request's characters and 3.5 characters
  // of silence have passed.
  const int baud = pacingBaud_;
  // A character takes 11 bit times: 1,145,833 ns at 9600 baud, so an 8-byte request takes about
  // 9.2 ms and the 3.5-character silence about 4 ms.
  const int64_t charNs = baud > 0 ? 11LL * 1000000000LL / baud : 0;
  // Timing counts from when the request arrived or from when the previous reply freed the line,
  // whichever is later.
  const int64_t startNs =
      baud > 0 ? std::max(arrivedNs, lineFreeNs_) + charNs * requestBytes + charNs * 7 / 2 : MonotonicNs();
  // With no reply, a paced SendChunks still sends any held reply due by then and moves the
  // line-free time on.
  if (chunks.empty()) return SendChunks(chunks, startNs, true);
  const auto putAside = [&](int64_t dueNs, const std::optional<LateReply>& late) {
    std::vector<Chunk> held = chunks;
    // The first chunk's delay is already part of the due time, so it is not waited out again.
    held.front().delayMs = 0;
    aside_.push_back({dueNs, late, std::move(held)});
    // A stable sort keeps replies with the same due time in the order they were put aside.
    std::ranges::stable_sort(aside_, {}, &AsideReply::dueNs);
    return true;
  };
  const int64_t delayNs = static_cast<int64_t>(chunks.front().delayMs) * 1000000LL;
  if (kind.late && chunks.front().aside) return putAside(startNs + delayNs, kind.late);
  // A slow unit's replies, and any reply while one of them is still to go,
  // go in the order heard.
  if (kind.slow || slowDueNs_ > startNs) {
    // slowDueNs_ never moves back, so a reply put aside later is never due before an earlier one,
    // even when the later request has a shorter delay.
    slowDueNs_ = std::max(startNs + delayNs, slowDueNs_);
    return putAside(slowDueNs_, std::nullopt);
  }
  return SendChunks(chunks, startNs, true);
}

bool InstrumentSim::SendChunks(const std::vector<Chunk>& chunks, int64_t startNs, bool afterDueAside) {
  const int baud = pacingBaud_;
  // Unpaced, each chunk goes whole after its delay; a stop during a delay ends the reply with
  // false.
  if (baud <= 0) {
    for (const Chunk& c : chunks) {
      if (c.delayMs > 0) {
        pollfd stop{stopPipe_[0], POLLIN, 0};
        if (::poll(&stop, 1, c.delayMs) > 0) return false;
      }
      if (!Hand(c.bytes)) return false;
    }
    return true;
  }
  // One character's time on the line, and when the next one has crossed it.
  const int64_t charNs = 11LL * 1000000000LL / baud;
  const int64_t silenceNs = charNs * 7 / 2;
  int64_t at = startNs;
  // A late reply due before this one would start goes on the line first.
  while (afterDueAside && NextAsideDueNs() > 0 && NextAsideDueNs() <= at) {
    SleepUntil(NextAsideDueNs());
    if (!SendAside()) return false;
    at = std::max(at, lineFreeNs_);
  }
  for (const Chunk& c : chunks) {
    if (c.delayMs > 0) {
      pollfd stop{stopPipe_[0], POLLIN, 0};
      if (::poll(&stop, 1, c.delayMs) > 0) return false;
      at = std::max(at, MonotonicNs());
    }
    // A gateway reads the chunk off the unit's line and forwards it whole.
    const bool relayed = Relaying();
    for (const char byte : c.bytes) {
      at += charNs;
      SleepUntil(at);
      // Each byte goes when its character time has passed, so the client sees the reply arrive at
      // line speed; relayed, the whole chunk is handed once its last byte's time has passed.
      if (!relayed && !Hand(QByteArray(1, byte))) return false;
    }
    if (relayed && !Hand(c.bytes)) return false;
  }
  // The next reply may not start until 3.5 silent characters after this one's last byte;
  // replyHandedOverNs_ marks where the client's turnaround starts.
  lineFreeNs_ = at + silenceNs;
  replyHandedOverNs_ = MonotonicNs();
  return true;
}

bool InstrumentSim::SendAside() {
  // The earliest held reply leaves the list and starts at the latest of its due time, the time the
  // line is free, and now.
  const AsideReply reply = std::move(aside_.front());
  aside_.erase(aside_.begin());
  const int64_t startNs = std::max({reply.dueNs, lineFreeNs_, MonotonicNs()});
  if (!SendChunks(reply.chunks, startNs, false)) return false;
  std::function<void(int, int)> observer;
  {
    std::lock_guard lock(mutex_);
    observer = lateReplyObserver_;
  }
  // Only late replies report to the observer, after their bytes are handed over; slow replies
  // carry no LateReply.
  if (observer && reply.late) observer(reply.late->reg, reply.late->ms);
  return true;
}

// Between two frames: the serving thread sends one frame at a time.
bool InstrumentSim::SendDueAside() {
  // Sends every held reply due by now, earliest first, and returns false once a stop interrupts
  // one.
  while (!aside_.empty() && aside_.front().dueNs <= MonotonicNs())
    if (!SendAside()) return false;
  return true;
}

// Zero stands for no held reply.
int64_t InstrumentSim::NextAsideDueNs() const { return aside_.empty() ? 0 : aside_.front().dueNs; }

void InstrumentSim::SetGateway(int minMs, int maxMs, uint32_t seed) {
  std::lock_guard lock(gatewayMutex_);
  // The bounds are put in order, clamped at zero and kept in microseconds: SetGateway(30, 10)
  // gives 10 to 30 ms, and a maximum of 0 turns the gateway off. The seed makes the drawn delays
  // repeat from run to run.
  gatewayMinUs_ = std::max(0, std::min(minMs, maxMs)) * 1000;
  gatewayMaxUs_ = std::max({0, minMs, maxMs}) * 1000;
  gatewayRandom_.seed(seed);
}

// Stays true after the gateway is turned off while bytes queued through it remain, so later bytes
// queue behind them.
bool InstrumentSim::Relaying() const {
  std::lock_guard lock(gatewayMutex_);
  return gatewayMaxUs_ > 0 || !relayed_.empty();
}

int64_t InstrumentSim::ThroughGateway(int64_t& lastDueNs) {
  std::lock_guard lock(gatewayMutex_);
  return ThroughGatewayLocked(lastDueNs);
}

int64_t InstrumentSim::ThroughGatewayLocked(int64_t& lastDueNs) {
  // Zero tells callers that the gateway is off.
  if (gatewayMaxUs_ <= 0) return 0;
  std::uniform_int_distribution<int> delayUs(gatewayMinUs_, gatewayMaxUs_);
  // A drawn delay never puts a frame ahead of the one before it: with the last due time 25 ms
  // ahead and a draw of 12 ms, this frame is also due in 25 ms.
  lastDueNs = std::max<int64_t>(lastDueNs, MonotonicNs() + 1000LL * delayUs(gatewayRandom_));
  return lastDueNs;
}

bool InstrumentSim::Hand(const QByteArray& bytes) {
  {
    std::lock_guard lock(gatewayMutex_);
    // Once off, the gateway still hands over what is on its way, ahead of what comes after.
    const int64_t dueNs = ThroughGatewayLocked(relayedDueNs_);
    // Bytes queue while the gateway is on, or while earlier bytes still wait after it was turned
    // off; then they take the last due time and go right after those bytes.
    if (dueNs > 0 || !relayed_.empty()) {
      relayed_.emplace_back(std::max(dueNs, relayedDueNs_), bytes);
      gatewayWake_.notify_one();
      return true;
    }
  }
  return WriteAll(masterFd_, bytes);
}

void InstrumentSim::Relay() {
  // Runs on its own thread and holds gatewayMutex_ except while sleeping or writing, so Hand and
  // SetGateway can run meanwhile.
  std::unique_lock lock(gatewayMutex_);
  while (!relayStop_) {
    if (relayed_.empty()) {
      gatewayWake_.wait(lock);
      continue;
    }
    const int64_t dueNs = relayed_.front().first;
    if (MonotonicNs() < dueNs) {
      lock.unlock();
      SleepUntil(std::min<int64_t>(dueNs, MonotonicNs() + 50000000LL));  // to see a stop within 50 ms
      lock.lock();
      continue;
    }
    // Copied before unlocking, since Hand may append to relayed_ while the write runs.
    const QByteArray bytes = relayed_.front().second;
    lock.unlock();
    WriteAll(masterFd_, bytes);
    lock.lock();
    // Taken off only once written, so that a frame handed straight to the line waits for it.
    relayed_.pop_front();
  }
}

// Microseconds from a paced reply's handover to the first byte of the next request, one entry per
// such request.
std::vector<double> InstrumentSim::TurnaroundsUs() const {
  std::lock_guard lock(mutex_);
  return turnaroundsUs_;
}

void InstrumentSim::ClearTurnarounds() {
  std::lock_guard lock(mutex_);
  turnaroundsUs_.clear();
}

// The serving thread: cuts incoming bytes into frames, passes them through the inbound gateway,
// answers them and sends held replies when due, until the stop pipe or a poll error ends it.
void InstrumentSim::Serve() {
  QByteArray pending;
  int64_t arrivedNs = 0;  // when the first byte of `pending` came
  int64_t lastByteNs = 0;
  constexpr int64_t kFrameGapNs = kFrameGapMs * 1000000LL;
  // Requests on their way through the gateway, and when each reaches the unit.
  std::deque<std::pair<int64_t, QByteArray>> inbound;
  int64_t inboundDueNs = 0;
  const auto msUntil = [](int64_t ns) {
    // Milliseconds until ns, rounded up so poll does not wake just before a due time and spin: 2.3
    // ms left gives 3, and a time already past gives 0.
    return static_cast<int>((std::max<int64_t>(0, ns - MonotonicNs()) + 999999) / 1000000);
  };
  const auto respond = [this](const QByteArray& frame, int64_t arrived) {
    ReplyKind kind;
    const std::vector<Chunk> chunks = Respond(frame, &kind);
    return SendReply(chunks, static_cast<int>(frame.size()), arrived, kind);
  };
  const auto heard = [&](const QByteArray& frame, int64_t arrived) {
    const int64_t dueNs = ThroughGateway(inboundDueNs);
    // With the gateway off and nothing on its way, the request is answered at once; otherwise it
    // queues behind earlier ones and is due no sooner than they are.
    if (dueNs == 0 && inbound.empty()) return respond(frame, arrived);
    inbound.emplace_back(std::max(dueNs, inboundDueNs), frame);
    return true;
  };
  while (true) {
    if (!SendDueAside()) return;
    // Requests whose gateway delay has passed reach the unit now and count as arriving at their
    // due time.
    while (!inbound.empty() && inbound.front().first <= MonotonicNs()) {
      const auto [dueNs, frame] = inbound.front();
      inbound.pop_front();
      if (!respond(frame, dueNs)) return;
    }
    // Waits without limit while nothing is pending; otherwise until the frame gap ends, or sooner
    // if a held reply or an inbound request is due first.
    int timeoutMs = pending.isEmpty() ? -1 : msUntil(lastByteNs + kFrameGapNs);
    for (const int64_t due : {NextAsideDueNs(), inbound.empty() ? int64_t{0} : inbound.front().first})
      if (due > 0) timeoutMs = timeoutMs < 0 ? msUntil(due) : std::min(timeoutMs, msUntil(due));
    pollfd fds[2] = {{masterFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    // A stop byte or a poll failure ends the thread.
    if (ready < 0 || (fds[1].revents & POLLIN)) return;
    if (ready == 0) {
      // A pause ends whatever is pending.
      if (!pending.isEmpty() && MonotonicNs() - lastByteNs >= kFrameGapNs) {
        // A pause ends what FrameLength cannot size, such as another function code or an
        // incomplete request, and the unit hears those bytes as one frame.
        const QByteArray frame = pending;
        pending.clear();
        if (!heard(frame, arrivedNs)) return;
      }
      continue;
    }
    if (fds[0].revents & POLLIN) {
      char buf[512];
      const ssize_t n = ::read(masterFd_, buf, sizeof buf);
      if (n > 0) {
        lastByteNs = MonotonicNs();
        if (pending.isEmpty()) {
          arrivedNs = lastByteNs;
          // Only the first byte after a paced reply measures turnaround; resetting
          // replyHandedOverNs_ to 0 leaves later requests unmeasured until the next reply.
          if (replyHandedOverNs_ > 0 && pacingBaud_ > 0) {
            std::lock_guard lock(mutex_);
            turnaroundsUs_.push_back(static_cast<double>(arrivedNs - replyHandedOverNs_) / 1000.0);
          }
          replyHandedOverNs_ = 0;
        }
        pending.append(buf, n);
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // No client at the moment; wait for one without spinning.
      pollfd stop{stopPipe_[0], POLLIN, 0};
      // Waits up to 50 ms, still watching for a stop, before polling again.
      if (::poll(&stop, 1, 50) > 0) return;
    }
    while (true) {
      const int length = FrameLength(pending);
      // Only complete frames of known length are cut here; -1 waits for a pause and 0 for more
      // bytes, and several requests that came in one read are cut one after another.
      if (length <= 0 || pending.size() < length) break;
      const QByteArray frame = pending.left(length);
      pending.remove(0, length);
      if (!heard(frame, arrivedNs)) return;
      // A request sent on behind it is taken as arriving once this one is answered.
      arrivedNs = MonotonicNs();
    }
  }
}
