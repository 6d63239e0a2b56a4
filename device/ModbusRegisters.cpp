#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "platform/Clock.h"

namespace {

// The registers every unanswered read that `of` picks shares, and how many
// such reads there were.
template <class Groups, class Pick>
std::pair<std::vector<int>, int> SharedByGroups(const Groups& groups, Pick of) {
  std::vector<int> shared;
  int reads = 0;
  for (const auto& g : groups) {
    if (!of(g)) continue;
    if (reads++ == 0) {
      shared = g.regs;
      continue;
    }
    std::vector<int> both;
    std::ranges::set_intersection(shared, g.regs, std::back_inserter(both));
    shared = std::move(both);
  }
  return {std::move(shared), reads};
}
constexpr uint8_t kReadFunction = 3;
// The exception that says a register is not there; any other refuses the
// request for a reason of the moment.
constexpr uint8_t kIllegalDataAddress = 2;
constexpr uint8_t kWriteFunction = 16;
// The register whose single failed write is expected (the device refuses it
// in some states) and so is neither counted nor logged.
constexpr int16_t kQuietWriteRegister = 49;
// The unit's slave address: a write of it moves the unit at once.
constexpr int16_t kAddressRegister = 30;

bool Overlap(ReadRange a, ReadRange b) { return a.first < b.first + b.n && b.first < a.first + a.n; }

QString RangeText(int16_t start, int16_t n) {
  return QStringLiteral("%1 to %2 (inclusive).").arg(start).arg(start + n - 1);
}

// The unit's own reason for refusing a request, for the error log: " exception
// 02, illegal data address"; empty when the unit refused nothing.
QString RefusalText(const CCommsManager::Result& result) {
  if (result.outcome != CCommsManager::Outcome::Exception || result.exceptionCode == 0) return {};
  const QString text =
      QStringLiteral(" exception ") + QString::number(result.exceptionCode, 16).toUpper().rightJustified(2, u'0');
  switch (result.exceptionCode) {
    case 1: return text + QStringLiteral(", illegal function");
    case 2: return text + QStringLiteral(", illegal data address");
    case 3: return text + QStringLiteral(", illegal data value");
    case 4: return text + QStringLiteral(", slave device failure");
    case 6: return text + QStringLiteral(", slave device busy");
    default: return text;
  }
}
}  // namespace

void CCommsManager::BuildReadRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iQuantity) {
  TXBuffer[0] = bySlaveAddr;
  TXBuffer[1] = kReadFunction;
  TXBuffer[2] = static_cast<uint8_t>((iStartLoc >> 8) & 0xFF);
  TXBuffer[3] = static_cast<uint8_t>(iStartLoc & 0xFF);
  TXBuffer[4] = static_cast<uint8_t>((iQuantity >> 8) & 0xFF);
  TXBuffer[5] = static_cast<uint8_t>(iQuantity & 0xFF);
  AppendCRC(TXBuffer, 6);
}

int32_t CCommsManager::ReplyRegisterValue(int k) const {
  uint32_t v = 0;
  for (int b = 0; b < 4; ++b) {
    const uint8_t byte = ByteOrder == 1 ? RXBuffer[k + 3 - b] : RXBuffer[k + b];
    v = (v << 8) | byte;
  }
  return static_cast<int32_t>(v);
}

void CCommsManager::PutRegisterValue(int32_t v, int k) {
  const auto u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) {
    const auto byte = static_cast<uint8_t>((u >> (24 - 8 * b)) & 0xFF);  // most significant first
    if (ByteOrder == 1)
      TXBuffer[k + 3 - b] = byte;
    else
      TXBuffer[k + b] = byte;
  }
}

int16_t CCommsManager::BuildWriteRequest(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iCount, int16_t iQuantity,
                                         const ValueArray& varValues) {
  TXBuffer[0] = bySlaveAddr;
  TXBuffer[1] = kWriteFunction;
  TXBuffer[2] = static_cast<uint8_t>((iStartLoc >> 8) & 0xFF);
  TXBuffer[3] = static_cast<uint8_t>(iStartLoc & 0xFF);
  TXBuffer[4] = static_cast<uint8_t>((iQuantity >> 8) & 0xFF);
  TXBuffer[5] = static_cast<uint8_t>(iQuantity & 0xFF);
  TXBuffer[6] = static_cast<uint8_t>(4 * iCount);
  for (int i = 0; i < iCount; ++i) PutRegisterValue(AsInt32(varValues[i]), 7 + 4 * i);
  const auto length = static_cast<int16_t>(4 * iCount + 7);
  AppendCRC(TXBuffer, length);
  return length;
}

// Only a function-3 reply that carries every value asked for holds register
// values: an exception, a stray write echo or a short reply would otherwise
// hand back bytes left over from earlier replies.
bool CCommsManager::ReadReplyCovers(int16_t iNumValues) const {
  return RXLength >= 5 && RXBuffer[1] == kReadFunction && RXBuffer[2] >= 4 * iNumValues &&
         RXLength >= RXBuffer[2] + 5;
}

bool CCommsManager::RepliesAlike(std::span<const uint8_t> a, std::span<const uint8_t> b) const {
  if (a.size() < 8 || b.size() < 8 || a[0] != b[0] || a[1] != kReadFunction || b[1] != kReadFunction) return false;
  // A read's reply carries only its byte count: four bytes a 32-bit
  // register or two a word, either while the unit's size is not yet known.
  const int qa = (a[4] << 8) | a[5];
  const int qb = (b[4] << 8) | b[5];
  if (RegSizeKnown_ && !SizesMixed()) return qa == qb;
  // The byte-order read's reply (a) in the size last found, against an owed
  // one (b) in either: what the frame's check doubts as it lands.
  if (sizeAsLastFound_ && lastKnownSize_) {
    const int bytes = (*lastKnownSize_ == 1 ? 4 : 2) * qa;
    return bytes == 2 * qb || bytes == 4 * qb;
  }
  return qa == qb || 2 * qa == qb || qa == 2 * qb;
}

CCommsManager::RegisterRange CCommsManager::RequestRange(std::span<const uint8_t> request) const {
  if (request.size() < 6) return {};
  const auto first = static_cast<int16_t>((request[2] << 8) | request[3]);
  const int quantity = (request[4] << 8) | request[5];
  // Words, or 32-bit registers; the wider reading while the size is not known.
  const int n = RegSizeKnown_ && RegSize != 1 ? (quantity + 1) / 2 : quantity;
  return {first, static_cast<int16_t>(std::min(n, static_cast<int>(INT16_MAX)))};
}

bool CCommsManager::RegistersAnswered(std::span<const uint8_t> request) const {
  if (request.size() < 6 || request[1] != kReadFunction) return false;
  const auto found = known_.find(request[0]);
  if (found == known_.end()) return false;
  const RegisterRange range = RequestRange(request);
  const std::vector<bool>& answered = found->second.answered;
  for (int r = range.first; r < range.first + range.n; ++r)
    if (r < 0 || static_cast<size_t>(r) >= answered.size() || !answered[static_cast<size_t>(r)]) return false;
  return range.n > 0;
}

void CCommsManager::NoteRegisters(uint8_t bySlaveAddr, RegisterRange range, bool answered, bool refused) {
  KnownRegisters& known = known_[bySlaveAddr];
  const auto mark = [&](std::vector<bool>& marks) {
    if (marks.empty()) marks.assign(static_cast<size_t>(INT16_MAX) + 1, false);
    for (int r = std::max<int>(0, range.first); r < range.first + range.n; ++r) marks[static_cast<size_t>(r)] = true;
  };
  mark(answered ? known.answered : known.notBeside);
  if (refused) mark(known.refused);
  if (!answered) return;
  const qint64 valuesMs = Clock::MonotonicMs();
  for (int r = std::max<int>(0, range.first); r < range.first + range.n; ++r) known.valuesAt[r] = valuesMs;
  // A register proven silent that answers: its silence is over.
  if (known.provenMs >= 0 && range.first < known.provenSilent.first + known.provenSilent.n &&
      known.provenSilent.first < range.first + range.n)
    known.provenMs = -1;
  if (!known.faulted.empty()) {
    const qint64 now = Clock::MonotonicMs();
    for (auto f = known.faulted.lower_bound(range.first); f != known.faulted.end() && f->first < range.first + range.n; ++f)
      f->second.valuesMs = now;
  }
  // Registers that answered are no longer suspects of the reads that went unanswered.
  for (KnownRegisters::Unanswered& group : known.unanswered)
    std::erase_if(group.regs, [&](int r) { return r >= range.first && r < range.first + range.n; });
  std::erase_if(known.unanswered, [](const KnownRegisters::Unanswered& group) { return group.regs.empty(); });
  ExplainBySingledOut(known);
  ExplainBySmaller(known);
}

void CCommsManager::ExplainBySingledOut(KnownRegisters& known) {
  std::vector<int> out;
  for (const KnownRegisters::Unanswered& group : known.unanswered)
    if (group.SinglesOut(group.regs.front())) out.push_back(group.regs.front());
  if (out.empty()) return;
  // The trouble of the registers asked with it in its unanswered reads, that
  // answered since, was its silence too.
  for (const KnownRegisters::Unanswered& group : known.unanswered) {
    if (std::ranges::none_of(out, [&](int reg) { return std::ranges::binary_search(group.asked, reg); })) continue;
    for (const int r : group.asked)
      if (const auto f = known.faulted.find(r); f != known.faulted.end() && f->second.ms <= group.ms &&
                                                 std::ranges::find(out, r) == out.end() &&
                                                 !std::ranges::binary_search(group.regs, r))
        known.faulted.erase(f);
  }
  std::erase_if(known.unanswered, [&](const KnownRegisters::Unanswered& group) {
    if (group.regs.size() < 2 ||
        std::ranges::none_of(out, [&](int reg) { return std::ranges::binary_search(group.regs, reg); }))
      return false;
    // Their trouble from that silence goes; a fault of their own since stays.
    for (const int r : group.regs)
      if (const auto f = known.faulted.find(r); f != known.faulted.end() && f->second.ms <= group.ms &&
                                                 std::ranges::find(out, r) == out.end())
        known.faulted.erase(f);
    return true;
  });
}

void CCommsManager::ExplainBySmaller(KnownRegisters& known) {
  for (const KnownRegisters::Unanswered& big : known.unanswered) {
    const auto smaller = std::ranges::find_if(known.unanswered, [&big](const KnownRegisters::Unanswered& small) {
      return small.regs.size() < big.regs.size() && std::ranges::includes(big.regs, small.regs);
    });
    if (smaller == known.unanswered.end()) continue;
    for (const int r : big.regs)
      if (const auto f = known.faulted.find(r);
          f != known.faulted.end() && f->second.ms <= big.ms && !std::ranges::binary_search(smaller->regs, r))
        known.faulted.erase(f);
  }
}

void CCommsManager::NoteReadFaulted(uint8_t bySlaveAddr, RegisterRange range, std::span<const uint8_t> request,
                                    bool heardNothing) {
  const qint64 now = Clock::MonotonicMs();
  KnownRegisters& known = known_[bySlaveAddr];
  // Silence of a request that asked a register singled out as not answering is that register's.
  if (heardNothing && !known.unanswered.empty()) {
    const RegisterRange asked = RequestRange(request);
    for (const KnownRegisters::Unanswered& group : known.unanswered)
      if (group.SinglesOut(group.regs.front()) && group.regs.front() >= asked.first &&
          group.regs.front() < asked.first + asked.n)
        return;
  }
  auto& faulted = known.faulted;
  const bool alone = RequestRange(request).n == 1;
  for (int r = std::max<int>(0, range.first); r < range.first + range.n; ++r) {
    KnownRegisters::Fault& f = faulted[r];
    const bool valuesSince = f.valuesMs >= f.ms;
    // Once faulted alone, its own until its values come.
    f.alone = (!valuesSince && f.alone) || alone;
    f.silent = heardNothing ? (valuesSince ? 1 : f.silent + 1) : (valuesSince ? 0 : f.silent);
    f.ms = now;
    f.valuesMs = -1;
  }
}

// Which of a read's registers does not answer cannot be told from its own
// silence: they are suspects together, until each answers in another shape.
// A read with a register already singled out (every other suspect of an
// earlier silence answered since) is taken for that register's silence.
void CCommsManager::NoteUnanswered(uint8_t bySlaveAddr, RegisterRange shape, RegisterRange wanted,
                                   bool unitAnswering, int attempts, uint32_t transaction) {
  KnownRegisters& known = known_[bySlaveAddr];
  const qint64 now = Clock::MonotonicMs();
  for (KnownRegisters::Unanswered& group : known.unanswered)
    if (group.SinglesOut(group.regs.front()) && group.regs.front() >= shape.first &&
        group.regs.front() < shape.first + shape.n) {
      group.ms = now;
      group.transaction = transaction;
      group.silences = unitAnswering ? group.silences + 1 : 0;
      if (shape.n == 1) group.aloneMs = now;
      return;
    }
  KnownRegisters::Unanswered group;
  group.ms = now;
  group.silences = unitAnswering ? 1 : 0;
  group.transaction = transaction;
  if (shape.n == 1) group.aloneMs = now;
  for (int r = std::max<int>(0, shape.first); r < shape.first + shape.n; ++r) {
    group.regs.push_back(r);
    group.asked.push_back(r);
    // One the unit answered before may have lost this one request: left
    // alone in the group, it is not singled out by a read of one attempt (a
    // pass's; a run read in one request takes in registers between the ones
    // wanted), only by one whose every attempt went unanswered.
    const bool answeredBefore = static_cast<size_t>(r) < known.answered.size() && known.answered[static_cast<size_t>(r)];
    if (r >= wanted.first && r < wanted.first + wanted.n && (!answeredBefore || attempts > 1))
      group.wanted.push_back(r);
  }
  known.unanswered.push_back(std::move(group));
  if (known.unanswered.size() > kUnansweredGroups) known.unanswered.erase(known.unanswered.begin());
  // A register read for itself that is all two unanswered reads share is
  // their silence: the others are told apart without being asked again.
  // Also one that answered before, where the later read asked it alone
  // while the unit answered others: two silences are no one lost request.
  KnownRegisters::Unanswered& last = known.unanswered.back();
  for (int reg = std::max<int>(shape.first, wanted.first);
       reg < std::min<int>(shape.first + shape.n, wanted.first + wanted.n); ++reg) {
    if (!std::ranges::binary_search(last.wanted, reg) && (shape.n != 1 || !unitAnswering)) continue;
    const auto [shared, reads] = SharedByGroups(
        known.unanswered, [reg](const KnownRegisters::Unanswered& g) { return std::ranges::binary_search(g.regs, reg); });
    if (reads < 2 || shared.size() != 1) continue;
    last.regs = {reg};
    last.wanted = {reg};
    ExplainBySingledOut(known);
    return;
  }
  ExplainBySmaller(known);
}

bool CCommsManager::KnownRegisters::AnsweredLately(qint64 nowMs) const {
  if (valuesMs < 0) return false;
  if (nowMs - valuesMs < kAnsweredLatelyMs) return true;
  // Nothing went unanswered since its values: a read that waited out owed
  // replies finds the unit as it left it.
  return heardNothingMs < valuesMs && nowMs - valuesMs < OwedReplies::kOwedMs;
}

bool CCommsManager::KnownRegisters::SilenceOfUnanswered() const {
  for (int r = silentRegisters.first; r < silentRegisters.first + silentRegisters.n; ++r)
    if (r >= 0 && (static_cast<size_t>(r) >= answered.size() || !answered[static_cast<size_t>(r)])) return true;
  return false;
}

bool CCommsManager::SilentLately(uint8_t bySlaveAddr, RegisterRange range, qint64 nowMs, qint64 sinceMs) const {
  const auto unit = known_.find(bySlaveAddr);
  if (unit == known_.end()) return false;
  return std::ranges::any_of(unit->second.unanswered, [&](const KnownRegisters::Unanswered& group) {
    const int reg = group.regs.front();
    return group.silences > 0 && group.SinglesOut(reg) && reg >= range.first && reg < range.first + range.n &&
           group.ms >= sinceMs && owed_.OwesTransaction(bySlaveAddr, group.transaction, nowMs) &&
           unit->second.valuesMs > group.ms;
  });
}

CCommsManager::PatientReads::PatientReads(CCommsManager& comms) : comms_(comms) {
  if (comms_.PatientDepth_++ == 0) comms_.PatientSinceMs_ = Clock::MonotonicMs();
}

bool CCommsManager::InTrouble(uint8_t bySlaveAddr, int reg, qint64* nowMs) const {
  const auto unit = known_.find(bySlaveAddr);
  if (unit == known_.end()) return false;
  const auto& faulted = unit->second.faulted;
  const auto f = faulted.find(reg);
  if (f == faulted.end()) return false;
  if (f->second.valuesMs < f->second.ms) return true;  // until its values come
  qint64 now = nowMs && *nowMs >= 0 ? *nowMs : Clock::MonotonicMs();
  if (nowMs) *nowMs = now;
  return now < f->second.ms + OwedReplies::kOwedMs;  // and while its reply is owed
}

RegisterStanding CCommsManager::Standing(uint8_t bySlaveAddr, int reg, qint64* nowMs) const {
  RegisterStanding s;
  if (reg < 0 || reg > INT16_MAX) return NoRegister();
  const auto r = static_cast<size_t>(reg);
  // The register map of the unit type connected on this opening of the port, where one is known.
  s.typeHas = UnitMap_.empty() || (r < UnitMap_.size() && UnitMap_[r]);
  const auto found = known_.find(bySlaveAddr);
  if (found == known_.end()) return s;
  const KnownRegisters& known = found->second;
  const auto marked = [](const std::vector<bool>& marks, size_t k) { return k < marks.size() && marks[k]; };
  s.refused = marked(known.refused, r);
  s.notBeside = marked(known.notBeside, r);
  s.answered = marked(known.answered, r);
  const auto suspectAnsweredSince = [&](int o, qint64 sinceMs) {
    const auto at = known.valuesAt.find(o);
    return at != known.valuesAt.end() && at->second > sinceMs &&
           std::ranges::any_of(known.unanswered, [o](const KnownRegisters::Unanswered& g) {
             return std::ranges::binary_search(g.regs, o);
           });
  };
  for (const KnownRegisters::Unanswered& group : known.unanswered) {
    s.singledOut = s.singledOut || group.SinglesOut(reg);
    s.markOutlived = s.markOutlived || (group.SinglesOut(reg) && (suspectAnsweredSince(reg - 1, group.aloneMs) ||
                                                                  suspectAnsweredSince(reg + 1, group.aloneMs)));
    s.suspect = s.suspect || std::ranges::binary_search(group.regs, reg);
    // Asked beside registers the unit never answered, in a silence after
    // which it answered (values, or a probe): the silence may be theirs.
    s.besideSuspect = s.besideSuspect ||
                      (group.regs.size() > 1 && group.ms < std::max(known.valuesMs, known.answeredMs) &&
                       std::ranges::binary_search(group.regs, reg) &&
                       std::ranges::none_of(group.regs, [&](int o) { return o != reg && marked(known.answered, o); }));
  }
  if (!known.faulted.empty()) {
    s.inTrouble = InTrouble(bySlaveAddr, reg, nowMs);
    const auto f = known.faulted.find(reg);
    s.silentAgain = s.inTrouble && f != known.faulted.end() && f->second.silent > 1;
    // Its trouble from a read that asked it beside others may have been
    // theirs: it keeps it from the one-register length only while that
    // read's reply is owed. Its own, asked alone, until its values come.
    if (s.inTrouble && f != known.faulted.end()) {
      const qint64 now = nowMs && *nowMs >= 0 ? *nowMs : Clock::MonotonicMs();
      s.faultOwed = now < f->second.ms + OwedReplies::kOwedMs;
      s.troubleOwed = f->second.alone || s.faultOwed;
    }
  }
  return s;
}

bool CCommsManager::Patient(uint8_t bySlaveAddr, qint64 nowMs) const {
  if ((PatientDepth_ == 0 && WaitingDepth_ == 0) || InBackground()) return false;
  const auto unit = known_.find(bySlaveAddr);
  return unit != known_.end() && unit->second.valuesMs >= 0 && nowMs - unit->second.valuesMs < OwedReplies::kOwedMs;
}

bool CCommsManager::MayReadAcross(uint8_t bySlaveAddr, int reg) const {
  const RegisterStanding s = Standing(bySlaveAddr, reg);
  if (!MayAskBeside(s, false) || s.singledOut) return false;
  const auto found = known_.find(bySlaveAddr);
  if (found == known_.end()) return true;
  return std::ranges::none_of(found->second.unanswered, [reg](const KnownRegisters::Unanswered& group) {
    return std::ranges::binary_search(group.regs, reg);
  });
}

bool CCommsManager::ReadApart(uint8_t bySlaveAddr, int reg) const {
  const auto found = known_.find(bySlaveAddr);
  if (found == known_.end()) return false;
  return std::ranges::any_of(found->second.unanswered, [reg](const KnownRegisters::Unanswered& group) {
    return std::ranges::binary_search(group.regs, reg);
  });
}

bool CCommsManager::ReadBesideApart(uint8_t bySlaveAddr, RegisterRange tried, RegisterRange wanted, bool answeredToo,
                                    bool aloneToo) {
  const auto found = known_.find(bySlaveAddr);
  if (found == known_.end() || !RegSizeKnown_) return false;
  const std::vector<bool>& answered = found->second.answered;
  const RegisterRange parts[] = {{tried.first, static_cast<int16_t>(wanted.first - tried.first)},
                                 {static_cast<int16_t>(wanted.first + wanted.n),
                                  static_cast<int16_t>(tried.first + tried.n - wanted.first - wanted.n)}};
  for (const RegisterRange& part : parts)
    for (int r = part.first; r < part.first + part.n; ++r)
      if (!answeredToo && static_cast<size_t>(r) < answered.size() && answered[static_cast<size_t>(r)]) return false;
  // What the unanswered read left for its caller, restored after the others' reads.
  const bool registersSilence = RegistersSilence_;
  const bool refusedEvery = RefusedEveryAttempt_;
  const bool leftUnasked = LeftUnasked_;
  const bool skipped = Skipped_;
  const bool lastSilence = LastSilenceRegisters_;
  bool read = false;
  tellingApart_ = true;
  for (const RegisterRange& part : parts) {
    if (part.n <= 0 || StopRequested() || DeviceGone_ != 0) continue;
    const std::optional<RegisterRange> shape = ReadShape(bySlaveAddr, part.first, part.n).shape;
    if (!shape || (shape->n == 1 && !aloneToo)) continue;
    if (trace_.On())
      trace_.Note(Clock::MonotonicMs(),
                  QStringLiteral("read of %1 from %2 of unit %3: the registers beside it are read without it")
                      .arg(wanted.n)
                      .arg(wanted.first)
                      .arg(bySlaveAddr));
    // Once: it only tells whose the silence is, and a unit gone quiet is not
    // asked three times more before the register itself.
    besideOnce_ = true;
    besideAlone_ = aloneToo;
    Read(bySlaveAddr, part.first, part.n, true);
    besideOnce_ = false;
    besideAlone_ = false;
    read = true;
  }
  tellingApart_ = false;
  RegistersSilence_ = registersSilence;
  RefusedEveryAttempt_ = refusedEvery;
  LeftUnasked_ = leftUnasked;
  Skipped_ = skipped;
  LastSilenceRegisters_ = lastSilence;
  return read;
}

bool CCommsManager::BesideAnsweredBefore(uint8_t bySlaveAddr, RegisterRange shape, RegisterRange wanted) const {
  const auto found = known_.find(bySlaveAddr);
  if (found == known_.end()) return false;
  const std::vector<bool>& answered = found->second.answered;
  for (int r = shape.first; r < shape.first + shape.n; ++r)
    if ((r < wanted.first || r >= wanted.first + wanted.n) &&
        (static_cast<size_t>(r) >= answered.size() || !answered[static_cast<size_t>(r)]))
      return false;
  return true;
}

bool CCommsManager::TellApart(uint8_t bySlaveAddr, RegisterRange wanted) {
  const auto has = [&](int r) { return MayAskBeside(Standing(bySlaveAddr, r), true); };
  const auto found = known_.find(bySlaveAddr);
  // Not while the register size is being found: other reads would be asked in words.
  if (found == known_.end() || found->second.unanswered.empty() || Silent_[bySlaveAddr] || !RegSizeKnown_)
    return false;
  const KnownRegisters& known = found->second;
  // Only while the unit answers: a unit gone quiet costs a command its three attempts only.
  if (!known.AnsweredLately(Clock::MonotonicMs())) return false;
  const auto isWanted = [&wanted](int r) { return r >= wanted.first && r < wanted.first + wanted.n; };
  // The registers asked beside the wanted ones in reads that went unanswered
  // while the unit answered others since.
  std::vector<int> others;
  for (const KnownRegisters::Unanswered& group : known.unanswered) {
    if (group.ms >= std::max(known.valuesMs, known.answeredMs)) continue;
    // And the neighbours such a read left suspects, which keep the wanted
    // register from every longer shape.
    const bool beside = std::ranges::binary_search(group.regs, wanted.first - 1) ||
                        std::ranges::binary_search(group.regs, wanted.first + wanted.n);
    if (std::ranges::any_of(group.regs, isWanted) || beside)
      for (const int r : group.regs)
        if (!isWanted(r)) others.push_back(r);
  }
  // Where one register is silent, it is in every unanswered read of the
  // wanted ones: the others of those reads are told apart first.
  auto [common, silences] = SharedByGroups(known.unanswered, [&](const KnownRegisters::Unanswered& group) {
    return group.ms < std::max(known.valuesMs, known.answeredMs) && std::ranges::any_of(group.regs, isWanted);
  });
  std::erase_if(common, isWanted);
  if (!common.empty()) others = std::move(common);
  if (others.empty()) return false;
  // Needed only where every shape left takes one of them in, or leaves the
  // wanted register alone with neighbours (its own silence would hold the
  // lone registers' length), or none is left.
  const ReadShapeChoice choice = ReadShape(bySlaveAddr, wanted.first, wanted.n);
  if (choice.shape && choice.why != ShapeWhy::AloneAtLast) {
    bool takesIn = false;
    for (int r = choice.shape->first; r < choice.shape->first + choice.shape->n && !takesIn; ++r)
      takesIn = !isWanted(r) && std::ranges::find(others, r) != others.end();
    if (!takesIn) return false;
  }
  std::ranges::sort(others);
  const auto [dup, end] = std::ranges::unique(others);
  others.erase(dup, end);
  if (trace_.On())
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("read of %1 from %2 of unit %3: the registers beside it in its "
                                                     "unanswered reads are read by themselves first")
                                          .arg(wanted.n).arg(wanted.first).arg(bySlaveAddr));
  // Read in runs of them, each run together (they were asked together).
  std::vector<RegisterRange> runs;
  for (const int r : others) {
    if (!runs.empty() && runs.back().first + runs.back().n == r && runs.back().n < kMaxValuesPerRequest)
      ++runs.back().n;
    else
      runs.push_back({static_cast<int16_t>(r), 1});
  }
  tellingApart_ = true;
  apartFrom_ = wanted;
  // One answering may give another its shape: round after round while any is read.
  for (bool read = true; read;) {
    read = false;
    for (RegisterRange& run : runs) {
      if (run.n == 0 || StopRequested() || DeviceGone_ != 0 || AttemptsAllowed(bySlaveAddr) == 0) continue;
      if (!ReadApart(bySlaveAddr, run.first) || (run.n == 1 && Standing(bySlaveAddr, run.first).singledOut)) {
        run.n = 0;
        continue;
      }
      // Not in the lone registers' length after one silence: where that is
      // its only shape (a pair between gaps), the wanted register is asked
      // alone instead (its own silence then costs its own read). After more,
      // each with the wanted register, that one is the likelier silence: one
      // the unit answered before is asked alone to tell, and so is the end
      // of a short run, whatever it did: alone, it holds no neighbour's only
      // shape, and tells it from the register in the middle. (Inside a run
      // its silence would hold the one-register length, which the wanted
      // register and the lone registers may need.)
      const bool endAlone = run.n == 1 && silences >= 2 && AloneStarvesNoNeighbour(run.first, has) &&
                            (!has(run.first - 1) || !has(run.first + 1)) &&
                            ReadShapeFree(bySlaveAddr, 1);
      ReadTry apart;
      apart.avoid = wanted;
      const std::optional<RegisterRange> shape = ReadShape(bySlaveAddr, run.first, run.n, apart).shape;
      if (!endAlone && (!shape || Overlap(*shape, wanted) ||
                        (shape->n == 1 && (silences < 2 || !Standing(bySlaveAddr, run.first).answered))))
        continue;
      tellAlone_ = endAlone ? run.first : -1;
      Read(bySlaveAddr, run.first, std::exchange(run.n, int16_t{0}), true);
      tellAlone_ = -1;
      read = true;
    }
  }
  tellingApart_ = false;
  apartFrom_.reset();
  return true;
}

// Only a neighbour the unit lacks makes a register alone: one whose reads
// failed otherwise is still the unit's, and may be asked beside it when no
// other is left.
bool CCommsManager::LoneRegister(uint8_t bySlaveAddr, int reg) const {
  return !MayAskBeside(Standing(bySlaveAddr, reg - 1), true) && !MayAskBeside(Standing(bySlaveAddr, reg + 1), true);
}

bool CCommsManager::ReadShapeFree(uint8_t bySlaveAddr, int16_t iNumValues) const {
  std::array<uint8_t, 8> request{bySlaveAddr, kReadFunction};
  const auto quantity = static_cast<uint16_t>(RegSize == 1 ? iNumValues : 2 * iNumValues);
  request[4] = static_cast<uint8_t>(quantity >> 8);
  request[5] = static_cast<uint8_t>(quantity & 0xFF);
  return !owed_.OwesAlike(
      bySlaveAddr, [&](OwedReplies::Request owed) { return RepliesAlike(request, owed); }, Clock::MonotonicMs());
}

// A read's reply carries no register address: two reads of one length get
// replies of one shape. While the unit owes a reply to another read of the
// length wanted (a request lost, a reply held by a gateway, a unit slower
// than the wait: the line cannot tell these apart until the reply comes, if
// ever), the read asks for the shortest run around the registers wanted, of
// registers the unit has, whose length nothing owed has. Its reply then
// cannot be taken for the owed one, nor the owed one for it, wherever either
// lands. That costs a few bytes a read while there is doubt, and nothing
// where there is none. The rules are ChooseReadShape's; this gathers what
// the line taught of the unit for it.
ReadShapeChoice CCommsManager::ReadShape(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                         const ReadTry& how) {
  std::array<uint8_t, 8> request{bySlaveAddr, kReadFunction};
  qint64 nowMs = -1;
  ReadShapeFacts facts;
  facts.start = iStartLoc;
  facts.n = iNumValues;
  facts.maxValues = kMaxValuesPerRequest;
  facts.sizeKnown = RegSizeKnown_;
  facts.mapKnown = !UnitMap_.empty();
  facts.asWanted = how.asWanted;
  facts.reask = how.reask;
  facts.tried = how.tried;
  facts.unanswered = how.unanswered;
  facts.avoid = how.avoid;
  facts.patient = how.reask && how.unanswered && PatientDepth_ > 0 && Patient(bySlaveAddr, Clock::MonotonicMs());
  facts.lengthFree = [&](int n) {
    const auto quantity = static_cast<uint16_t>(RegSize == 1 ? n : 2 * n);
    request[4] = static_cast<uint8_t>(quantity >> 8);
    request[5] = static_cast<uint8_t>(quantity & 0xFF);
    const auto alike = [&](OwedReplies::Request owed) { return RepliesAlike(request, owed); };
    // The clock is read only when something alike may be owed.
    if (nowMs < 0 && !owed_.OwesAlike(bySlaveAddr, alike)) return true;
    if (nowMs < 0) nowMs = Clock::MonotonicMs();
    return !owed_.OwesAlike(bySlaveAddr, alike, nowMs);
  };
  facts.standing = [this, bySlaveAddr, &nowMs](int reg) { return Standing(bySlaveAddr, reg, &nowMs); };
  return ChooseReadShape(facts);
}

namespace {
const char* ShapeReason(ShapeWhy why) {
  switch (why) {
    case ShapeWhy::KeptForLone: return "its length is kept for registers alone between gaps";
    case ShapeWhy::LengthOwed: return "a reply of its length is owed";
    case ShapeWhy::AloneAtLast: return "no longer length is left";
    case ShapeWhy::RunOfThree: return "its run of three between gaps is read whole";
    case ShapeWhy::AsWanted:
    case ShapeWhy::None: break;
  }
  return "";
}
}  // namespace

CCommsManager::Result CCommsManager::Read(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, bool direct,
                                          bool answered) {
  // Only this read: reads it runs (a write's read-back) are asked as any other.
  const bool once = std::exchange(besideOnce_, false);
  const bool onceAlone = std::exchange(besideAlone_, false);
  Result result;
  bool fromPool = !direct && AllRegistersPooled(iStartLoc, iNumValues);
  // What the pool's last refresh could not give: a background pass fails it
  // as the refresh did (its record holds the unit's values of one moment);
  // the user's own read asks the unit.
  if (fromPool && !RegisterPool.Failure.Ok()) {
    // The refresh ended unanswered (and was logged): its values are not the unit's now.
    if (InBackground()) {
      Skipped_ = true;
      return {RegisterPool.Failure.outcome, RegisterPool.Failure.exceptionCode, RegisterPool.Failure.deviceError, {}};
    }
    fromPool = false;
  }
  if (fromPool) {
    // A register the last refresh went past fails as its own read did.
    for (int r = iStartLoc; r < iStartLoc + iNumValues && fromPool; ++r)
      if (const auto missed = RegisterPool.Missed.find(static_cast<int16_t>(r)); missed != RegisterPool.Missed.end()) {
        if (!InBackground()) {
          fromPool = false;
          break;
        }
        Skipped_ = true;
        return {missed->second.outcome, missed->second.exceptionCode, missed->second.deviceError, {}};
      }
  }
  if (fromPool && AllPooledValuesRead(iStartLoc, iNumValues)) {
    result.values.reserve(static_cast<size_t>(iNumValues));
    for (int i = 0; i < iNumValues; ++i) result.values.push_back(AsInt32(RegisterPool.Values[iStartLoc + i]));
    return result;
  }
  Skipped_ = false;
  RefusedEveryAttempt_ = false;
  LeftUnasked_ = false;
  LastSilenceRegisters_ = false;
  if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
  if (const AheadBlock* block = ReadAheadFor(bySlaveAddr, iStartLoc, iNumValues)) {
    Skipped_ = block->skipped;
    if (!block->result.Ok()) return {block->result.outcome, block->result.exceptionCode, block->result.deviceError, {}};
    const auto from = block->result.values.begin() + (iStartLoc - block->range.first);
    result.values.assign(from, from + iNumValues);
    return result;
  }
  if (TakeSpare(bySlaveAddr, iStartLoc, iNumValues, result.values)) return result;
  if (StopRequested()) {
    Skipped_ = true;
    return {Outcome::NotSent, 0, 0, {}};
  }
  const int allowed = AttemptsAllowed(bySlaveAddr);
  Skipped_ = allowed == 0;
  if (allowed == 0) return {Outcome::NotSent, 0, 0, {}};  // a silent unit in a background pass
  // A probe still out is settled first: its reply may be owed.
  SettleProbe(true);
  const RegisterRange wanted{iStartLoc, iNumValues};
  const qint64 startMs = Clock::MonotonicMs();
  // A register singled out as not answering, whose read went unanswered
  // again, is asked once while the replies of its last read are owed: asked
  // again, it would only leave another length owed that its neighbours'
  // reads need, and teach nothing.
  // A read the user waits for (the register editor's, the byte-order read)
  // asks whatever went before.
  const qint64 silentSince = WaitingDepth_ > 0 && Patient(bySlaveAddr, startMs) ? startMs + 1 : -1;
  const auto silentLately = [&](qint64 nowMs) {
    if (!SilentLately(bySlaveAddr, wanted, nowMs, silentSince)) return false;
    if (trace_.On())
      trace_.Note(nowMs, QStringLiteral("read of %1 from %2 of unit %3: a register of it has not answered lately")
                             .arg(iNumValues).arg(iStartLoc).arg(bySlaveAddr));
    LeftUnasked_ = true;
    return true;
  };
  // A register of an unanswered read is not asked beside registers read
  // for themselves: a pass's read of several with one is asked in parts,
  // each such register by itself, and its silence costs no other part its
  // shape. (The user's reads are asked whole: a part's tell-apart read may
  // bring another part's values that no part keeps.)
  if (iNumValues > 1 && !tellingApart_ && RegSizeKnown_ && !Silent_[bySlaveAddr] && InBackground()) {
    const auto suspect = [&](int r) { return Standing(bySlaveAddr, r).suspect; };
    int16_t part = 1;
    if (!suspect(iStartLoc))
      while (part < iNumValues && !suspect(iStartLoc + part)) ++part;
    if (part < iNumValues) return ReadInTwo(bySlaveAddr, iStartLoc, iNumValues, answered, part);
  }
  if (silentLately(startMs)) return {Outcome::WrongReply, 0, 0, {}};
  if (!tellingApart_ && !ProbeAfterSilence(bySlaveAddr, wanted)) {
    Skipped_ = true;
    return {Outcome::NotSent, 0, 0, {}};
  }
  if (!tellingApart_ && TellApart(bySlaveAddr, wanted)) {
    RefusedEveryAttempt_ = false;
    LeftUnasked_ = false;
    if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
    Skipped_ = StopRequested() || AttemptsAllowed(bySlaveAddr) == 0;
    if (Skipped_) return {Outcome::NotSent, 0, 0, {}};
    // A read of the others may have asked it beside them: its value answers.
    if (TakeSpare(bySlaveAddr, iStartLoc, iNumValues, result.values)) return result;
    // Told apart from the others, it may be the silence.
    if (silentLately(Clock::MonotonicMs())) return {Outcome::WrongReply, 0, 0, {}};
  }
  const auto answeringAt = [&](qint64 ms) {
    const auto unit = known_.find(bySlaveAddr);
    return !Silent_[bySlaveAddr] && unit != known_.end() && unit->second.AnsweredLately(ms);
  };
  bool answeredLately = answeringAt(startMs);
  // A read of a register singled out as not answering is not asked again
  // in another shape: its silence is that register's.
  bool wantedSingledOut = false;
  for (int r = iStartLoc; r < iStartLoc + iNumValues; ++r)
    wantedSingledOut = wantedSingledOut || Standing(bySlaveAddr, r).singledOut;
  // Singled out before the dump began.
  bool markFromBefore = false;
  if (wantedSingledOut && PatientDepth_ > 0 && Patient(bySlaveAddr, startMs))
    for (const KnownRegisters::Unanswered& group : known_[bySlaveAddr].unanswered)
      markFromBefore = markFromBefore || (group.SinglesOut(group.regs.front()) && group.ms < PatientSinceMs_ &&
                                          group.regs.front() >= iStartLoc && group.regs.front() < iStartLoc + iNumValues);
  ReadTry how;
  how.asWanted = iNumValues == 1 && iStartLoc == tellAlone_;
  if (tellingApart_) how.avoid = apartFrom_;
  // A shape refused or failed before: when the read's own values come, the
  // registers asked beside in it are not asked beside again.
  std::optional<RegisterRange> besideOnValues;
  bool besideRefused = false;
  const auto markBeside = [&](RegisterRange tried, bool refused) {
    for (int r = tried.first; r < tried.first + tried.n; ++r)
      if (r < iStartLoc || r >= iStartLoc + iNumValues)
        NoteRegisters(bySlaveAddr, {static_cast<int16_t>(r), 1}, false, refused);
  };
  // Each pass asks the read in a new shape: a refusal marks registers the
  // unit lacks, a failed shape is not asked again, so the passes are few.
  for (int shapes = 0;; ++shapes) {
    int attempts = once ? std::min(allowed, 1) : allowed;
    ReadShapeChoice choice = ReadShape(bySlaveAddr, iStartLoc, iNumValues, how);
    std::optional<RegisterRange> shape = choice.shape;
    if (!shape) {
      if (trace_.On())
        trace_.Note(Clock::MonotonicMs(), QStringLiteral("read of %1 from %2 of unit %3: a reply of every length around it is owed")
                                              .arg(iNumValues).arg(iStartLoc).arg(bySlaveAddr));
      if (iNumValues > 1) return ReadInTwo(bySlaveAddr, iStartLoc, iNumValues, answered);
      // A slow unit's owed reply comes within its time: listened for first.
      // A patient read waits out the owed replies' time as well, while the
      // unit gave values within it (a register that never answers held the
      // length, the unit answers the others), also one singled out as not
      // answering: that mark outlives the silence that earned it.
      if (static_cast<size_t>(iStartLoc) < UnitMap_.size() && UnitMap_[static_cast<size_t>(iStartLoc)]) {
        choice = AwaitShape(bySlaveAddr, iStartLoc, how, Patient(bySlaveAddr, startMs));
        shape = choice.shape;
        // Nothing was asked meanwhile: the unit is judged as it is now.
        answeredLately = answeringAt(Clock::MonotonicMs());
        // A stop in the wait: the read was not asked, as one stopped before it began.
        if (StopRequested()) {
          Skipped_ = true;
          return {Outcome::NotSent, 0, 0, {}};
        }
      }
    }
    // The byte-order read of a unit whose size was found before (the
    // connection sequence after the sweep's): with replies owed in that
    // size, every length may be alike in one size or the other. Asked in a
    // length free in the size last found, its reply in that size is its own;
    // one in the other size, which an owed read may have sent, is doubted
    // as it lands and never taken.
    if (!shape && findingSize_ && lastKnownSize_ && !SizesMixed() && !sizeWritten_) {
      sizeAsLastFound_ = true;
      choice = ReadShape(bySlaveAddr, iStartLoc, iNumValues, how);
      sizeAsLastFound_ = false;
      shape = choice.shape;
    }
    if (!shape) {
      // A register alone between registers the unit lacks, while a reply of its
      // length is owed: its values could not be told from the owed reply's.
      // One the unit type has is not asked (named, never given another's
      // value; its attempts would only leave more replies owed); one it lacks
      // is asked once, for the refusal, which can be told where the owed reads
      // are of registers the unit has.
      if (static_cast<size_t>(iStartLoc) < UnitMap_.size() && UnitMap_[static_cast<size_t>(iStartLoc)]) {
        LeftUnasked_ = true;
        return {Outcome::WrongReply, 0, 0, {}};
      }
      shape = wanted;
      attempts = std::min(attempts, 1);
    }
    // A read telling registers apart never holds the lone registers' length,
    // nor asks those it tells them apart from.
    if ((once && shape->n == 1 && !onceAlone) || (tellingApart_ && apartFrom_ && Overlap(*shape, *apartFrom_))) {
      LeftUnasked_ = true;
      return {Outcome::WrongReply, 0, 0, {}};
    }
    if (trace_.On() && *shape != wanted)
      trace_.Note(Clock::MonotonicMs(), QStringLiteral("read of %1 from %2 of unit %3 asks %4 from %5: %6")
                                            .arg(iNumValues).arg(iStartLoc).arg(bySlaveAddr).arg(shape->n).arg(shape->first)
                                            .arg(QString::fromLatin1(ShapeReason(choice.why))));
    const auto quantity = static_cast<int16_t>(RegSize == 1 ? shape->n : 2 * shape->n);
    BuildReadRequest(bySlaveAddr, shape->first, quantity);
    Exchange exchange = ExchangeOf(std::span<const uint8_t>(TXBuffer).first(8));
    exchange.replied = answered;
    exchange.wanted = wanted;
    exchange.tellsApart = once;
    const bool widened = *shape != wanted;
    bool missing = true;
    bool refusedWidened = false;
    bool took = false;
    // In a dump, a shape widened over registers the unit answered before
    // that hears nothing moves on after one attempt: the wanted registers'
    // next shape tells at once whose the silence is, where two more
    // attempts of it would only hold the dump. Not for a wanted register
    // that is a suspect: moved on, it would be asked alone, and its silence
    // would hold the one-register length the rest of its run needs.
    bool wantedSuspect = false;
    for (int r = iStartLoc; r < iStartLoc + iNumValues; ++r)
      wantedSuspect = wantedSuspect || Standing(bySlaveAddr, r).suspect;
    // Nor for a register of a pair between gaps: its next shape is the
    // one-register length, where its own silence would hold the length the
    // lone registers need. The pair keeps its attempts; the other register
    // tells whose the silence is (below).
    // (Worked out only where it is needed: each standing may read the clock.)
    const auto pairShape = [&] {
      return widened && iNumValues == 1 && shape->n == 2 &&
             !MayAskBeside(Standing(bySlaveAddr, shape->first - 1), true) &&
             !MayAskBeside(Standing(bySlaveAddr, shape->first + 2), true);
    };
    const bool pairBetweenGaps = PatientDepth_ > 0 && pairShape();
    const bool moveOnSilence = widened && !pairBetweenGaps && !how.asWanted && !how.reask && !once && !tellingApart_ &&
                               attempts > 1 && answeredLately && !wantedSingledOut && !wantedSuspect &&
                               PatientDepth_ > 0 && Patient(bySlaveAddr, startMs) &&
                               BesideAnsweredBefore(bySlaveAddr, *shape, wanted);
    bool movedOn = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      if (attempt > 0 && StopRequested()) break;
      const AttemptNext next = Attempt(exchange, kReadFunction, result);
      const bool refused = result.outcome == Outcome::Exception && result.exceptionCode == kIllegalDataAddress;
      missing = missing && refused;
      // The unit lacks a register asked for beside, or one wanted: asked in another shape below.
      if (refused && widened) {
        refusedWidened = true;
        break;
      }
      if (next == AttemptNext::Stop) break;
      if (next == AttemptNext::Retry) {
        if (moveOnSilence && !exchange.heard && result.outcome == Outcome::NoReply && !StopRequested() &&
            ReadShape(bySlaveAddr, iStartLoc, iNumValues, ReadTry{false, true, *shape, true, how.avoid}).shape) {
          movedOn = true;
          break;
        }
        continue;
      }
      if (!ReadReplyCovers(shape->n)) {
        result.outcome = Outcome::WrongReply;
        continue;
      }
      took = true;
      break;
    }
    if (took) {
      // Asked alone, it answered: the silence of a read that asked it beside
      // registers the unit never answered is theirs.
      if (shape->n == 1)
        if (const auto unit = known_.find(bySlaveAddr); unit != known_.end()) {
          KnownRegisters& known = unit->second;
          for (KnownRegisters::Unanswered& group : known.unanswered)
            if (group.regs.size() > 1 && std::ranges::binary_search(group.regs, iStartLoc) &&
                std::ranges::none_of(group.regs, [&](int r) {
                  return r != iStartLoc && static_cast<size_t>(r) < known.answered.size() &&
                         known.answered[static_cast<size_t>(r)];
                })) {
              group.wanted = group.regs;
              // Its trouble from that silence goes with it.
              if (const auto f = known.faulted.find(iStartLoc); f != known.faulted.end() && f->second.ms <= group.ms)
                known.faulted.erase(f);
            }
        }
      NoteRegisters(bySlaveAddr, *shape, true);
      // Asked alone right after its shape went unanswered beside registers
      // never answered, it answered: the silence was theirs, not its own.
      // Beside registers that answered before (a dump asks alone then too),
      // it may have been its own passing fault: they are not blamed.
      KnownRegisters& known = known_[bySlaveAddr];
      const auto answeredBefore = [&known](int r) {
        return static_cast<size_t>(r) < known.answered.size() && known.answered[static_cast<size_t>(r)];
      };
      bool besideAnswered = false;
      if (how.tried)
        for (int r = how.tried->first; r < how.tried->first + how.tried->n; ++r)
          besideAnswered = besideAnswered || (r != iStartLoc && answeredBefore(r));
      if (how.reask && how.unanswered && shape->n == 1 && !besideAnswered) {
        known.faulted.erase(iStartLoc);
        const RegisterRange tried = *how.tried;
        for (KnownRegisters::Unanswered& group : known.unanswered)
          if (std::ranges::all_of(group.regs, [&](int r) { return r >= tried.first && r < tried.first + tried.n; }))
            group.wanted = group.regs;
        ExplainBySingledOut(known);
      }
      known_[bySlaveAddr].valuesMs = Clock::MonotonicMs();
      if (besideOnValues) markBeside(*besideOnValues, besideRefused);
      const int offset = iStartLoc - shape->first;
      result.values.reserve(static_cast<size_t>(iNumValues));
      for (int i = 0; i < iNumValues; ++i) result.values.push_back(ReplyRegisterValue(3 + 4 * (offset + i)));
      KeepSpare(bySlaveAddr, *shape, iStartLoc + iNumValues);
      MarkAnswering(bySlaveAddr);
      RunWriteBacks(bySlaveAddr);
      return result;
    }
    if (shapes >= kMaxValuesPerRequest) return Unanswered(bySlaveAddr, exchange, std::move(result), answeredLately);
    if (refusedWidened) {
      // The unit has answered. Asked as wanted where that length is free,
      // the reply tells which register it lacks: a refusal is the read's own;
      // values clear the wanted registers, and those beside are not asked
      // beside again. Else none of them is asked beside again, and the read
      // is asked in another shape.
      MarkAnswering(bySlaveAddr);
      answered = true;
      besideOnValues.reset();
      if (!how.asWanted && ReadShapeFree(bySlaveAddr, iNumValues)) {
        besideOnValues = *shape;
        besideRefused = true;
        how = ReadTry{true, false, std::nullopt, false, how.avoid};
      } else {
        markBeside(*shape, true);
        how = ReadTry{false, false, std::nullopt, false, how.avoid};
      }
      continue;
    }
    RefusedEveryAttempt_ = missing;
    if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
    const bool damaged = result.outcome == Outcome::BadCrc || result.outcome == Outcome::CutShort;
    const bool refusedOtherwise = result.outcome == Outcome::Exception && !missing;
    const bool heardNothing = !exchange.heard && !damaged && result.outcome != Outcome::Exception &&
                              result.outcome != Outcome::DeviceGone;
    // Registers asked together that the unit did not answer at all are not
    // asked beside each other again while another shape is left.
    // Judged on what was known before this silence.
    RegistersSilence_ = heardNothing && SilenceIsRegisters(bySlaveAddr, *shape);
    if (heardNothing)
      NoteUnanswered(bySlaveAddr, *shape, wanted, answeredLately, movedOn ? 1 : attempts, exchange.transaction);
    const bool askAgain = widened && !how.asWanted && !how.reask && attempts > 1 && !StopRequested() &&
                          DeviceGone_ == 0;
    // A read asked with registers beside its own that the unit refused (but
    // for 02), answered only with damaged replies, or left unanswered: a
    // register beside may be the cause, and would cost this one. The user's
    // read is asked in another shape (never the one-register length a
    // register with neighbours is kept from), and those beside are not asked
    // beside again when its values come; a background pass asks it in
    // another shape next time. Not for damaged replies of a register asked
    // with a neighbour only to keep the one-register length free: the damage
    // may be its own as well as the neighbour's.
    const bool keptFree = iNumValues == 1 && !LoneRegister(bySlaveAddr, iStartLoc);
    // Its silence beside registers never answered: asked alone to tell whose
    // it is, its own silence would hold the one-register length its
    // neighbours and the lone registers need. The others are read without
    // it first, in a longer shape: where they answer, the silence is its own
    // and the read ends here; where they do not, it is theirs, and the
    // register is asked alone.
    // A dump's read of a register singled out before the dump began (a mark
    // perhaps older than a silence of its neighbours) that heard nothing
    // beside registers: they are read without it where they answered
    // before (the other of a pair between gaps alone). Where they answer,
    // the silence is its own; else it is asked alone.
    if (askAgain && heardNothing && answeredLately && markFromBefore && keptFree && !tellingApart_) {
      const bool readApart = BesideAnsweredBefore(bySlaveAddr, *shape, wanted) &&
                             ReadBesideApart(bySlaveAddr, *shape, wanted, true, pairBetweenGaps);
      if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
      if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
      const KnownRegisters& known = known_[bySlaveAddr];
      bool besideAnswered = readApart;
      for (int r = shape->first; r < shape->first + shape->n && besideAnswered; ++r)
        if (r < iStartLoc || r >= iStartLoc + iNumValues)
          if (const auto at = known.valuesAt.find(r); at == known.valuesAt.end() || at->second < startMs)
            besideAnswered = false;
      if (besideAnswered) return Unanswered(bySlaveAddr, exchange, std::move(result), answeredLately);
      if (ReadShapeFree(bySlaveAddr, 1)) {
        answered = answered || exchange.replied;
        markFromBefore = false;
        how = ReadTry{true, false, std::nullopt, false, how.avoid};
        continue;
      }
    }
    // A dump's read of a pair between gaps that heard nothing in all its
    // attempts, the other register having answered before: that one, which
    // the dump reads next anyway, is asked alone once. Where it answers, the
    // silence is the wanted register's own, never asked alone; where it does
    // not, the wanted register is asked alone once that length is free.
    if (askAgain && heardNothing && answeredLately && pairBetweenGaps && !wantedSingledOut && !tellingApart_ &&
        PatientDepth_ > 0 && Patient(bySlaveAddr, startMs) && BesideAnsweredBefore(bySlaveAddr, *shape, wanted)) {
      ReadBesideApart(bySlaveAddr, *shape, wanted, true, true);
      if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
      if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
      if (Standing(bySlaveAddr, iStartLoc).singledOut)
        return Unanswered(bySlaveAddr, exchange, std::move(result), answeredLately);
      answered = answered || exchange.replied;
      how = ReadTry{true, false, std::nullopt, false, how.avoid};
      continue;
    }
    // The user's read of a pair between gaps that heard nothing in all its
    // attempts: the wanted register alone tells whose the silence is, and
    // gives the user its value where the silence is the other's (nothing
    // else tells the two apart); where that length is owed, the read waits
    // for it, as for any only shape. Only a read the user waits for: for
    // another, the register's own silence would hold the length the lone
    // registers need. (A pass's read, asked once, never comes here.)
    if (askAgain && heardNothing && answeredLately && WaitingDepth_ > 0 && !wantedSingledOut && !tellingApart_ &&
        pairShape()) {
      answered = answered || exchange.replied;
      how = ReadTry{true, false, std::nullopt, false, how.avoid};
      continue;
    }
    if (askAgain && heardNothing && answeredLately && !wantedSingledOut && keptFree && !tellingApart_ &&
        ReadBesideApart(bySlaveAddr, *shape, wanted)) {
      if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
      // A stop in that read ends this one as one stopped in its own wait.
      if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
      if (Standing(bySlaveAddr, iStartLoc).singledOut)
        return Unanswered(bySlaveAddr, exchange, std::move(result), answeredLately);
    }
    if (askAgain && ((damaged && !keptFree) || refusedOtherwise || (heardNothing && answeredLately && !wantedSingledOut))) {
      const ReadTry again{false, true, *shape, heardNothing, how.avoid};
      if (ReadShape(bySlaveAddr, iStartLoc, iNumValues, again).shape) {
        if (exchange.replied) MarkAnswering(bySlaveAddr);
        if (!heardNothing) besideOnValues = *shape;
        besideRefused = false;
        answered = answered || exchange.replied;
        how = again;
        continue;
      }
    }
    if (widened && refusedOtherwise) markBeside(*shape, false);
    // Registers the unit answered about without values (an exception but 02,
    // damaged replies, a reply that would not do) would take reads asked with
    // them down too. A read that heard nothing of the unit says nothing of its
    // registers.
    if ((exchange.heard || damaged) && result.outcome != Outcome::DeviceGone && !missing)
      NoteRegisters(bySlaveAddr, wanted, false);
    return Unanswered(bySlaveAddr, exchange, std::move(result), answeredLately);
  }
}

// A read that has no shape of its own waits for the owed replies of its
// length while a unit that is merely slow would still send them (its time
// after the newest of them), settling what comes; a lost request's reply,
// whose time has passed, is not waited for.
ReadShapeChoice CCommsManager::AwaitShape(uint8_t bySlaveAddr, int16_t iStartLoc, const ReadTry& how,
                                          bool patient) {
  const std::array<uint8_t, 8> request{bySlaveAddr, kReadFunction, 0, 0, 0, static_cast<uint8_t>(RegSize == 1 ? 1 : 2)};
  // A patient read waits for whichever owed read holds its shapes (a longer
  // length its run needs, or the one-register length): until a shape is
  // free, or every read owed is past its time.
  const qint64 newest = owed_.NewestAlikeMs(bySlaveAddr, [&](OwedReplies::Request owed) {
    return patient ? owed.size() > 1 && owed[1] == kReadFunction : RepliesAlike(request, owed);
  });
  const qint64 untilMs = newest + (patient ? OwedReplies::kOwedMs : owed_.LookMs(bySlaveAddr));
  SerialLink* control = IsPortOpen() ? Control() : nullptr;
  if (newest < 0 || !control || InReplyWait_) return {};
  // A reply wait for the windows: they paint and take a stop between slices,
  // and start no transaction; what they held runs once it ends.
  InReplyWait_ = true;
  struct WaitEnds {
    CCommsManager& comms;
    ~WaitEnds() {
      comms.InReplyWait_ = false;
      if (comms.replyWaitEndHook_) comms.replyWaitEndHook_();
    }
  } waitEnds{*this};
  ReadShapeChoice choice;
  while (!choice.shape && DeviceGone_ == 0 && !StopRequested()) {
    const qint64 left = untilMs - Clock::MonotonicMs();
    if (left <= 0) break;
    const int16_t count = control->GetCurrentRXBufferContents(LineBuffer, 512);
    AwaitBytes(control, static_cast<int16_t>(count + 1), std::min<qint64>(left, kReplyWaitSliceMs));
    if (NoteDeviceError(control)) break;
    LetWindowsPaint();
    if (control->GetCurrentRXBufferContents(LineBuffer, 512) > count) AwaitQuietLine(kQuietMs);
    choice = ReadShape(bySlaveAddr, iStartLoc, 1, how);
  }
  // The wait's time is over: what it waited for may be over with it.
  if (!choice.shape && DeviceGone_ == 0 && !StopRequested()) choice = ReadShape(bySlaveAddr, iStartLoc, 1, how);
  if (trace_.On())
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("read of 1 from %1 of unit %2 %3 the owed replies of its length")
                                          .arg(iStartLoc).arg(bySlaveAddr).arg(choice.shape ? "asked after" : "not asked while"));
  return choice;
}

void CCommsManager::AwaitLoneLength(uint8_t bySlaveAddr) {
  if (!Patient(bySlaveAddr, Clock::MonotonicMs())) return;
  for (size_t reg = 0; reg < UnitMap_.size(); ++reg) {
    const auto r = static_cast<int16_t>(reg);
    if (!UnitMap_[reg] || !LoneRegister(bySlaveAddr, r)) continue;
    if (!ReadShape(bySlaveAddr, r, 1).shape) AwaitShape(bySlaveAddr, r, {}, true);
    return;
  }
}

// Values read before the register size and byte order are known would be
// decoded in a guess: none is kept.
void CCommsManager::KeepSpare(uint8_t bySlaveAddr, RegisterRange shape, int wantedEnd) {
  spare_ = {};
  const int n = shape.first + shape.n - wantedEnd;
  if (n <= 0 || !RegSizeKnown_) return;
  spare_.slave = bySlaveAddr;
  spare_.range = {static_cast<int16_t>(wantedEnd), static_cast<int16_t>(n)};
  spare_.ms = LastTakenMs_;
  spare_.pass = passEpoch_;
  for (int i = 0; i < n; ++i) spare_.values.push_back(ReplyRegisterValue(3 + 4 * (wantedEnd - shape.first + i)));
}

bool CCommsManager::TakeSpare(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                              std::vector<int32_t>& values) {
  if (spare_.values.empty() || spare_.slave != bySlaveAddr || iStartLoc != spare_.range.first ||
      iNumValues > spare_.range.n || !RegSizeKnown_)
    return false;
  // A later pass, or the user's read after one, is another moment: the unit is asked.
  if (Clock::MonotonicMs() - spare_.ms >= kSpareMs || spare_.pass != passEpoch_) {
    spare_ = {};
    return false;
  }
  values.assign(spare_.values.begin(), spare_.values.begin() + iNumValues);
  // Each spare value answers one read: a register asked again goes to the unit.
  spare_.values.erase(spare_.values.begin(), spare_.values.begin() + iNumValues);
  spare_.range = {static_cast<int16_t>(iStartLoc + iNumValues), static_cast<int16_t>(spare_.range.n - iNumValues)};
  if (trace_.On())
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("read of %1 from %2 of unit %3 taken from the read before")
                                          .arg(iNumValues).arg(iStartLoc).arg(bySlaveAddr));
  return true;
}

CCommsManager::Result CCommsManager::ReadInTwo(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                               bool answered, int16_t at) {
  // At `at`; else where the parts can be asked in shapes of their own, the split nearest the middle.
  auto split = at > 0 ? at : static_cast<int16_t>(iNumValues / 2);
  for (int away = 0; away < iNumValues && at == 0; ++away) {
    const int k = iNumValues / 2 + ((away % 2) != 0 ? (away + 1) / 2 : -(away / 2));
    if (k < 1 || k >= iNumValues) continue;
    const auto rest = static_cast<int16_t>(iStartLoc + k);
    if (ReadShape(bySlaveAddr, iStartLoc, static_cast<int16_t>(k)).shape &&
        ReadShape(bySlaveAddr, rest, static_cast<int16_t>(iNumValues - k)).shape) {
      split = static_cast<int16_t>(k);
      break;
    }
  }
  Result first = Read(bySlaveAddr, iStartLoc, split, true, answered);
  if (!first.Ok()) return first;
  Result second =
      Read(bySlaveAddr, static_cast<int16_t>(iStartLoc + split), static_cast<int16_t>(iNumValues - split), true, true);
  if (!second.Ok()) return second;
  first.values.insert(first.values.end(), second.values.begin(), second.values.end());
  return first;
}

CCommsManager::ReadAhead::ReadAhead(CCommsManager& comms, uint8_t slave, std::span<const RegisterRange> blocks)
    : comms_(comms) {
  for (const RegisterRange& range : blocks) {
    if (range.n < 1 || range.n > kMaxValuesPerRequest) continue;
    AheadBlock block{this, slave, range, comms.Read(slave, range.first, range.n, true), comms.Skipped_};
    // A block with a register the unit lacks covers nothing: its registers
    // are read one by one. Any other refusal fails the reads it covers, this time.
    const Outcome outcome = block.result.outcome;
    const bool missing = outcome == Outcome::Exception && block.result.exceptionCode == kIllegalDataAddress;
    if (missing || (outcome == Outcome::NotSent && !block.skipped)) {
      refused_.push_back(range);
      continue;
    }
    comms.readAhead_.push_back(std::move(block));
  }
}

CCommsManager::ReadAhead::~ReadAhead() {
  std::erase_if(comms_.readAhead_, [this](const AheadBlock& b) { return b.scope == this; });
}

const CCommsManager::AheadBlock* CCommsManager::ReadAheadFor(uint8_t bySlaveAddr, int16_t iStartLoc,
                                                             int16_t iNumValues) const {
  for (auto b = readAhead_.rbegin(); b != readAhead_.rend(); ++b)
    if (b->slave == bySlaveAddr && iStartLoc >= b->range.first &&
        iStartLoc + iNumValues <= b->range.first + b->range.n)
      return &*b;
  return nullptr;
}

CCommsManager::AttemptNext CCommsManager::Attempt(Exchange& exchange, uint8_t function, Result& result) {
  const Heard heard = SendAttempt(exchange);
  result = {LastAttempt_, 0, 0, {}};
  if (result.outcome == Outcome::DeviceGone) return AttemptNext::Stop;  // no use trying again
  if (heard != Heard::Reply) return AttemptNext::Retry;
  if (LastExceptionCode_ != 0 || RXBuffer[1] != function) {
    result = {Outcome::Exception, LastExceptionCode_, 0, {}};
    return AttemptNext::Retry;
  }
  return AttemptNext::Reply;
}

// The user stopped the transaction before the unit answered: it failed as
// one that sent nothing, no error and nothing said of the unit.
bool CCommsManager::StoppedUnanswered(const Exchange& exchange) {
  if (exchange.replied || !StopRequested()) return false;
  Skipped_ = true;
  return true;
}

CCommsManager::Result CCommsManager::Unanswered(uint8_t bySlaveAddr, const Exchange& exchange, Result result,
                                                bool unitAnswering) {
  if (result.outcome == Outcome::DeviceGone) result.deviceError = DeviceGone_;
  // A reply from another address, or one that answers another request, is
  // no answer from this unit: for the silent-unit rule it is no reply. An
  // exception reply is the unit's answer.
  const bool heardNothing = result.outcome == Outcome::NoReply || result.outcome == Outcome::WrongReply ||
                            result.outcome == Outcome::OtherAddress;
  const bool knownOwn = std::exchange(RegistersSilence_, false);
  if (exchange.replied) {
    MarkAnswering(bySlaveAddr);
  } else if (heardNothing && !StopRequested() && !exchange.tellsApart) {
    // A transaction the user stopped says nothing of the unit, nor does a
    // read asked once to tell whose a silence is.
    // A read that heard nothing while the unit answered others just before
    // is its registers' silence. The next read unanswered in a row is the
    // unit's (it may have stopped answering), unless it asked a register of
    // that silence again, or one whose silence is known to be its own.
    bool registersOwn = false;
    const auto unit = known_.find(bySlaveAddr);
    if (unit != known_.end()) {
      // Registers silent again though the unit answered since their last
      // silence: theirs, proven; asked again lately, still theirs.
      KnownRegisters& known = unit->second;
      const qint64 now = Clock::MonotonicMs();
      const RegisterRange asked = RequestRange(exchange.request);
      const auto overlap = [&asked](RegisterRange r) {
        const int first = std::max(asked.first, r.first);
        const int end = std::min(asked.first + asked.n, r.first + r.n);
        return first < end ? std::optional<RegisterRange>{{static_cast<int16_t>(first), static_cast<int16_t>(end - first)}}
                           : std::nullopt;
      };
      if (known.SilenceProven(now) && overlap(known.provenSilent)) {
        registersOwn = true;
        known.provenSilent = *overlap(known.provenSilent);
      } else if (const auto again = overlap(known.silentRegisters);
                 again && known.registersSilentMs >= 0 && known.answeredMs > known.registersSilentMs) {
        // One of them gave no values since that silence.
        for (int r = again->first; r < again->first + again->n && !registersOwn; ++r) {
          const auto v = known.valuesAt.find(r);
          registersOwn = v == known.valuesAt.end() || v->second < known.registersSilentMs;
        }
        if (registersOwn) known.provenSilent = *again;
      } else if (again && known.registersSilentMs > known.valuesMs && !InBackground() && !Silent_[bySlaveAddr] &&
                 ProbeSlave_ == 0 && DeviceGone_ == 0) {
        // Registers silent again with nothing answered since their own
        // silence (the read waited out their owed replies, asking nothing
        // else): whether the unit still answers, a probe tells before it is
        // named.
        const qint64 answeredBefore = known.answeredMs;
        SendProbe(bySlaveAddr);
        SettleProbe(true);
        // Stopped in its wait: nothing is said of the unit.
        if (StopRequested()) return result;
        if (known.answeredMs > answeredBefore) {
          registersOwn = true;
          known.provenSilent = *again;
        }
      }
      if (registersOwn) known.provenMs = now;
      known.heardNothingMs = now;
    }
    if (unitAnswering && unit != known_.end()) {
      KnownRegisters& known = unit->second;
      const RegisterRange asked = RequestRange(exchange.request);
      const bool again = known.registersSilentMs > known.valuesMs;
      const int first = std::max(asked.first, known.silentRegisters.first);
      const int end = std::min(asked.first + asked.n, known.silentRegisters.first + known.silentRegisters.n);
      if (!again || first < end || knownOwn) {
        registersOwn = true;
        known.registersSilentMs = Clock::MonotonicMs();
        if (!again)
          known.silentRegisters = asked;
        else if (first < end)
          known.silentRegisters = {static_cast<int16_t>(first), static_cast<int16_t>(end - first)};
      }
    }
    LastSilenceRegisters_ = registersOwn;
    // A read for a register the unit never answered, from a unit that gave
    // values before: whose silence it is, a probe tells.
    bool neverAnswered = false;
    if (!registersOwn && unit != known_.end() && unit->second.valuesMs >= 0 && exchange.wanted) {
      const RegisterRange asked = *exchange.wanted;
      const std::vector<bool>& answered = unit->second.answered;
      for (int r = std::max<int>(0, asked.first); r < asked.first + asked.n && !neverAnswered; ++r)
        neverAnswered = static_cast<size_t>(r) >= answered.size() || !answered[static_cast<size_t>(r)];
    }
    NoReplyAtAll(bySlaveAddr, registersOwn, neverAnswered);
  }
  return result;
}

bool CCommsManager::ReadRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, ValueArray& varValues,
                                  const QVariant& varReadDirect) {
  const bool direct = varReadDirect.isValid() && !varReadDirect.isNull() && varReadDirect.toBool();
  const bool validArguments =
      iNumValues >= 1 && iNumValues <= kMaxValuesPerRequest && varValues.size() >= iNumValues;
  Result result = validArguments ? Read(bySlaveAddr, iStartLoc, iNumValues, direct) : Result{Outcome::NotSent, 0, 0, {}};
  const bool ok = result.Ok();
  if (ok)
    for (int i = 0; i < iNumValues; ++i) varValues[i] = result.values[static_cast<size_t>(i)];
  // A refusal the caller expects, or a silent unit a background pass skipped, is no error.
  const bool skipped = validArguments && Skipped_;
  const bool expectedRefusal = validArguments && RefusalExpected_ && RefusedEveryAttempt_;
  LastResult_ = std::move(result);
  // After the device's loss was named, a read it fails is no new error: the
  // log names the loss once.
  const bool lossNamed = DeviceGoneToldOf_;
  TellOfDeviceGone();
  if (ok || skipped || expectedRefusal || (lossNamed && LastResult_.outcome == Outcome::DeviceGone)) return ok;
  CountModbusError();
  LogError(QStringLiteral("Error reading registers ") + RangeText(iStartLoc, iNumValues) + RefusalText(LastResult_));
  return false;
}

CCommsManager::Result CCommsManager::Write(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                           const ValueArray& varValues) {
  Skipped_ = false;
  // A write may change what the unit's other registers hold: no value read
  // before it answers a read after it.
  spare_ = {};
  // A block read ahead no longer holds what the unit has: its later reads go to the line.
  for (AheadBlock& b : readAhead_)
    if (b.slave == bySlaveAddr && iStartLoc < b.range.first + b.range.n && b.range.first < iStartLoc + iNumValues)
      b.range.n = 0;
  if (DeviceGone_ != 0) return {Outcome::DeviceGone, 0, DeviceGone_, {}};
  if (StopRequested()) {
    Skipped_ = true;
    return {Outcome::NotSent, 0, 0, {}};
  }
  const int attempts = AttemptsAllowed(bySlaveAddr);
  Skipped_ = attempts == 0;
  if (attempts == 0) return {Outcome::NotSent, 0, 0, {}};  // a silent unit in a background pass
  // A write kept for this unit goes first.
  RunWriteBacks(bySlaveAddr);
  const auto quantity = static_cast<int16_t>(RegSize == 1 ? iNumValues : 2 * iNumValues);
  const int16_t length = BuildWriteRequest(bySlaveAddr, iStartLoc, iNumValues, quantity, varValues);
  Exchange exchange = ExchangeOf(std::span<const uint8_t>(TXBuffer).first(static_cast<size_t>(length + 2)));
  // The reply may come from the new address; every other write keeps the check.
  struct Moved {
    uint8_t& address;
    ~Moved() { address = 0; }
  } moved{MovedAddress_};
  if (iStartLoc <= kAddressRegister && kAddressRegister < iStartLoc + iNumValues)
    MovedAddress_ = static_cast<uint8_t>(AsInt32(varValues[kAddressRegister - iStartLoc]) & 0xFF);
  Result result{Outcome::NotSent, 0, 0, {}};
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && StopRequested()) break;
    exchange.doubtful = false;
    const AttemptNext next = Attempt(exchange, kWriteFunction, result);
    if (next == AttemptNext::Stop) break;
    if (next == AttemptNext::Retry) {
      // An echo that an owed write of the same registers could have sent
      // proves nothing: what the unit holds now does.
      if (exchange.doubtful && MovedAddress_ == 0 && !StopRequested() &&
          ReadsBack(bySlaveAddr, iStartLoc, iNumValues, varValues)) {
        MarkAnswering(bySlaveAddr);
        return {Outcome::Done, 0, 0, {}};
      }
      continue;
    }
    MarkAnswering(bySlaveAddr);
    return result;
  }
  if (StoppedUnanswered(exchange)) return {Outcome::NotSent, 0, 0, {}};
  return Unanswered(bySlaveAddr, exchange, std::move(result));
}

bool CCommsManager::ReadsBack(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues, const ValueArray& varValues) {
  // The write under way keeps what is kept to write back for later.
  const bool writingBack = std::exchange(writingBack_, true);
  const Result back = Read(bySlaveAddr, iStartLoc, iNumValues, true, true);
  writingBack_ = writingBack;
  // Every register written: the echo names only the first.
  int differs = -1;
  for (int i = 0; back.Ok() && i < iNumValues && differs < 0; ++i)
    if (back.values[static_cast<size_t>(i)] != AsInt32(varValues[i])) differs = i;
  if (trace_.On()) {
    QString found = back.Describe();
    if (back.Ok() && differs < 0) found = QStringLiteral("the values written");
    if (differs >= 0)
      found = QStringLiteral("register %1 holds %2, not %3")
                  .arg(iStartLoc + differs)
                  .arg(back.values[static_cast<size_t>(differs)])
                  .arg(AsInt32(varValues[differs]));
    trace_.Note(Clock::MonotonicMs(), QStringLiteral("write of %1 from %2 of unit %3 read back: %4")
                                          .arg(iNumValues)
                                          .arg(iStartLoc)
                                          .arg(bySlaveAddr)
                                          .arg(found));
  }
  return back.Ok() && differs < 0;
}

bool CCommsManager::WriteRegisters(uint8_t bySlaveAddr, int16_t iStartLoc, int16_t iNumValues,
                                   const ValueArray& varValues) {
  const bool validArguments =
      iNumValues >= 1 && iNumValues <= kMaxValuesPerRequest && varValues.size() >= iNumValues;
  Result result = validArguments ? Write(bySlaveAddr, iStartLoc, iNumValues, varValues) : Result{Outcome::NotSent, 0, 0, {}};
  const bool ok = result.Ok();
  const bool skipped = validArguments && Skipped_;
  LastResult_ = std::move(result);
  const bool lossNamed = DeviceGoneToldOf_;
  TellOfDeviceGone();
  if (ok || skipped || (lossNamed && LastResult_.outcome == Outcome::DeviceGone)) return ok;
  if (iNumValues == 1 && iStartLoc == kQuietWriteRegister) return false;
  CountModbusError();
  LogError(QStringLiteral("Error writing registers ") + RangeText(iStartLoc, iNumValues) + RefusalText(LastResult_));
  return false;
}

void CCommsManager::TellOfDeviceGone() {
  if (DeviceGone_ == 0 || DeviceGoneToldOf_) return;
  DeviceGoneToldOf_ = true;
  if (deviceGoneObserver_) deviceGoneObserver_(DeviceGone_);
}

bool CCommsManager::SizesMixed() const { return sizeChangedMs_ >= 0; }

bool CCommsManager::EstablishDeviceByteOrderAndRegSize() {
  // Values kept from before were decoded in the order and size known then.
  spare_ = {};
  ByteOrder = 0;
  RegSize = 0;
  RegSizeKnown_ = false;
  int32_t reg47 = 0;
  // The words asked of the register (and of those asked beside it).
  int words = 2;
  if (SimulationMode()) {
    reg47 = SimulatedRegister(47);
    SimulatedRegister(48);
  } else {
    // Always from the device: a pooled register 47 would say nothing about
    // how the device frames its replies. No write kept for later goes out
    // meanwhile: the request and reply left in the buffers are the read's.
    // A reply owed from before (a poll's, held or lost) may hold its every
    // shape: it waits for one while the unit answers, never assumes a size.
    ValueArray values{0};
    const bool writingBack = std::exchange(writingBack_, true);
    const bool findingSize = std::exchange(findingSize_, true);
    const WaitingReads waits(*this);
    const bool read = ReadRegisters(SlaveAddress, 47, 1, values, true);
    writingBack_ = writingBack;
    findingSize_ = findingSize;
    if (!read) return false;
    reg47 = AsInt32(values[0]);
    // Asked in a length no owed reply has, which is not always one register.
    words = (TXBuffer[4] << 8) | TXBuffer[5];
  }
  ByteOrder = reg47 == -1 ? 1 : 0;
  // A unit of 32-bit registers answers four bytes for each word asked.
  RegSize = RXBuffer[2] == 4 * words ? 1 : 0;
  RegSizeKnown_ = !SimulationMode();
  // Against the size last found, though a byte-order read between failed.
  if (RegSizeKnown_) {
    if (lastKnownSize_ && *lastKnownSize_ != RegSize) sizeChangedMs_ = Clock::MonotonicMs();
    lastKnownSize_ = RegSize;
    sizeWritten_ = false;
  }
  // Values the byte-order read asked beside its own were decoded before the order was known.
  spare_ = {};
  return true;
}

bool CCommsManager::AOUT2PWMsValid() {
  int32_t pwm1 = 0;
  int32_t pwm2 = 0;
  if (SimulationMode()) {
    pwm1 = SimulatedRegister(68);
    pwm2 = SimulatedRegister(69);
  } else {
    ValueArray values{0, 0};
    if (!ReadRegisters(SlaveAddress, 68, 2, values)) return false;
    pwm1 = AsInt32(values[0]);
    pwm2 = AsInt32(values[1]);
  }
  return pwm1 >= 250 && pwm1 <= 400 && pwm2 >= 2800 && pwm2 <= 4000;
}
