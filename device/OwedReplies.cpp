#include "device/OwedReplies.h"

#include <algorithm>

void OwedReplies::Sent(Request request, qint64 ms, bool retry) {
  Expire(ms);
  if (!retry) ++transactions_;
  flight_ = {};
  flight_.transaction = transactions_;
  if (request.empty()) return;
  flight_.active = true;
  flight_.unit = request.front();
  flight_.request.assign(request.begin(), request.end());
  flight_.sentMs = ms;
}

OwedReplies::Verdict OwedReplies::Heard(uint8_t unit, bool mayBeOurs, const Fits& fits, qint64 startMs,
                                        qint64 endMs, bool timed) {
  countedAside_ = false;
  if (!flight_.active || unit != flight_.unit) return CountOff(unit, fits, startMs, endMs) ? Verdict::Counted : Verdict::Stray;
  why_ = "";
  Expire(startMs);
  Unit& u = units_[unit];
  flight_.heard = true;
  flight_.timed = timed;
  const bool afterCounted = flight_.lastCountedMayBeOurs;
  // The replies owed before the request in flight, oldest first. One whose
  // turn has passed, or that this frame cannot be, goes aside.
  flight_.lastCountedMayBeOurs = false;
  while (AheadInLine(u)) {
    Owed front = u.line.front();
    const size_t samples = u.samples.size();
    const qint64 newest = samples > 0 ? u.samples.back() : -1;
    const qint64 lookMs = Look(&u);
    // Whether the unit's measured time would have brought that reply now.
    const bool inTime = startMs - std::max(front.sentMs, u.lastFrameEndMs) <= lookMs;
    if (CountInLine(u, fits, startMs, endMs, timed, flight_.transaction)) {
      flight_.lastCountedInTime = inTime;
      flight_.lastCountedSampled = u.samples.size() != samples || (samples > 0 && u.samples.back() != newest);
      flight_.lastCountedMayBeOurs = mayBeOurs;
      flight_.pacedLookMs = mayBeOurs && startMs - flight_.sentMs <= lookMs ? lookMs : -1;
      flight_.lastCounted = std::move(front);
      flight_.aloneStartMs = startMs;
      flight_.aloneEndMs = endMs;
      why_ = "an owed reply in line before this request's";
      return Verdict::Counted;
    }
  }
  if (mayBeOurs && afterCounted && flight_.pacedLookMs >= 0 && startMs - flight_.aloneEndMs > flight_.pacedLookMs) {
    Refuse(u, startMs, endMs);
    why_ = "it and the frame counted before it answer this request and an owed one in an order the line cannot tell";
    return Verdict::Refused;
  }
  if (!mayBeOurs) {
    // An earlier attempt's reply (only this request's attempts are left in
    // line) that began before this request was out, from a unit slower than
    // the wait: counted, and measured from the first of them, as a unit in
    // order sends them.
    const auto earlier = std::ranges::find_if(u.line, [&](const Owed& o) { return fits(o.request); });
    if (earlier != u.line.end()) {
      if (timed && Unbounded(u, *earlier)) Sample(u, startMs - earlier->sentMs);
      u.line.erase(earlier);
      u.lastFrameEndMs = endMs;
      why_ = "an earlier attempt's reply, begun before this request was out";
      return Verdict::Counted;
    }
    const bool owed = TakeAsideReply(u, fits);
    countedAside_ = owed;
    u.lastFrameEndMs = endMs;
    why_ = owed ? "cannot be this request's; a reply set aside" : "cannot be this request's and answers nothing owed";
    return owed ? Verdict::Counted : Verdict::Stray;
  }
  // Only replies to this very request are left in line. A reply set aside may
  // land anywhere: then the frame is taken only if none follows it.
  bool asideMayBeIt = false;
  qint64 lookMs = Look(&u);
  for (const Owed& o : u.aside) {
    if (Same(o) || !fits(o.request)) continue;
    asideMayBeIt = true;
    // As long as the unit may have taken to send it.
    lookMs = std::max(lookMs, std::min(kLongestLookMs, o.lateMs + o.lateMs / 4 + kLookMarginMs));
  }
  if (asideMayBeIt) {
    flight_.alone = true;
    flight_.aloneLookMs = lookMs;
    flight_.aloneStartMs = startMs;
    flight_.aloneEndMs = endMs;
    why_ = "a reply set aside may be this one: taken if no frame follows";
    return Verdict::TakeIfAlone;
  }
  TakeReply(u, startMs, endMs);
  why_ = "every reply owed before it is accounted for";
  return Verdict::Take;
}

void OwedReplies::TakeAlone() {
  if (!flight_.active || !flight_.alone) return;
  TakeReply(units_[flight_.unit], flight_.aloneStartMs, flight_.aloneEndMs);
}

bool OwedReplies::TakeLastCounted() {
  // Only a frame that came in this request's time: one later is the owed
  // reply of a unit slow since.
  // Nor one that came when the owed reply was due: then this request may
  // have been lost, and the frame be the owed reply.
  if (!flight_.active || !flight_.lastCountedMayBeOurs || flight_.pacedLookMs < 0 || flight_.lastCountedInTime)
    return false;
  Unit& u = units_[flight_.unit];
  // Measured as this request's reply, not as the owed one's.
  if (flight_.lastCountedSampled && !u.samples.empty()) u.samples.back() = std::max<qint64>(0, flight_.aloneStartMs - flight_.sentMs);
  u.aside.push_back(std::move(flight_.lastCounted));
  while (AheadInLine(u)) {
    u.aside.push_back(std::move(u.line.front()));
    u.line.pop_front();
  }
  // Measured when it was counted.
  flight_.timed = false;
  why_ = "the last frame counted came in this request's time and nothing followed it";
  TakeReply(u, flight_.aloneStartMs, flight_.aloneEndMs);
  return true;
}

// The frame answers the request in flight or an earlier attempt of it (all
// that is left in line). A unit in order answered the oldest of them whose
// reply could come by now: those after it are still to come, in line; those
// before it it lost, or sends aside. The time measured is the oldest one's,
// so that a look is not shorter than the unit may now take.
void OwedReplies::TakeReply(Unit& u, qint64 startMs, qint64 endMs) {
  std::vector<Owed> attempts(std::make_move_iterator(u.line.begin()), std::make_move_iterator(u.line.end()));
  u.line.clear();
  attempts.push_back({flight_.request, flight_.sentMs, false, flight_.transaction});
  const bool measured = !u.samples.empty();
  // When none could have been answered this late, the unit has turned
  // slower than measured: in order, it answered the oldest, and the replies
  // of the attempts after it are still to come.
  size_t answered = 0;
  for (size_t i = 0; i < attempts.size(); ++i) {
    if (!measured || startMs - std::max(attempts[i].sentMs, u.lastFrameEndMs) <= Look(&u)) {
      answered = i;
      break;
    }
  }
  // Measured as the reply of the attempt it answered.
  const qint64 answeredMs = startMs - std::max(attempts[answered].sentMs, u.lastFrameEndMs);
  if (flight_.timed) Sample(u, answeredMs);
  for (size_t i = 0; i < attempts.size(); ++i) {
    attempts[i].lateMs = std::max(attempts[i].lateMs, startMs - attempts[i].sentMs);
    if (i < answered) u.aside.push_back(std::move(attempts[i]));
    if (i > answered) u.line.push_back(std::move(attempts[i]));
  }
  u.lastFrameEndMs = endMs;
  flight_ = {};
}

// Counted in order all the same: this frame answers an earlier attempt of
// this request still owed in line (this one's reply then stays owed), or
// this request; measured as that reply.
void OwedReplies::Refuse(Unit& u, qint64 startMs, qint64 endMs) {
  if (flight_.timed) Sample(u, startMs - flight_.aloneEndMs);
  if (!u.line.empty()) {
    u.line.pop_front();
    u.line.push_back({flight_.request, flight_.sentMs, false, flight_.transaction});
  }
  u.lastFrameEndMs = endMs;
  flight_ = {};
}

void OwedReplies::Unanswered(Damage damage, const Fits& fits) {
  if (!flight_.active) return;
  Unit& u = units_[flight_.unit];
  Owed own{flight_.request, flight_.sentMs, !flight_.heard && damage == Damage::None, flight_.transaction};
  const bool heard = flight_.heard;
  flight_ = {};
  if (heard) {
    u.aside.push_back(std::move(own));
    return;
  }
  if (damage == Damage::Frame) {
    // A damaged reply is the oldest owed in line that its header may answer,
    // as a unit in order sends them; else its own; else one set aside. One
    // whose header answers nothing owed (another function) still says that
    // the unit sent a reply: the oldest in line, or its own.
    const auto mayBe = [&fits](const Owed& o) { return !fits || fits(o.request); };
    auto inLine = std::ranges::find_if(u.line, mayBe);
    const auto aside = std::ranges::find_if(u.aside, mayBe);
    const bool fitsAny = inLine != u.line.end() || mayBe(own) || aside != u.aside.end();
    if (!fitsAny && !u.line.empty()) inLine = u.line.begin();
    if (inLine != u.line.end()) {
      u.line.erase(inLine);
    } else if (mayBe(own) || !fitsAny) {
      why_ = "its own reply came damaged";
      return;
    } else {
      u.aside.erase(aside);
    }
  }
  // Bytes that start no reply prove nothing came: a reply counted as owed
  // when it was not costs a look or a retry, one forgotten would be taken
  // for the next request's.
  u.line.push_back(std::move(own));
  why_ = "its reply is still owed";
}

bool OwedReplies::CountOff(uint8_t unit, const Fits& fits, qint64 startMs, qint64 endMs) {
  Expire(startMs);
  why_ = "no request of its unit is owed";
  const auto found = units_.find(unit);
  if (found == units_.end()) return false;
  Unit& u = found->second;
  while (!u.line.empty()) {
    if (CountInLine(u, fits, startMs, endMs, true, 0)) {
      why_ = "an owed reply in line";
      return true;
    }
  }
  const bool owed = TakeAsideReply(u, fits);
  u.lastFrameEndMs = endMs;
  why_ = owed ? "a reply set aside" : "answers nothing its unit owes";
  return owed;
}

// The frame against the first reply owed in line: counted when it may be
// that one, else that one goes aside (false).
bool OwedReplies::CountInLine(Unit& u, const Fits& fits, qint64 startMs, qint64 endMs, bool timed,
                              uint32_t inFlight) {
  Owed& front = u.line.front();
  const bool counted = InTurn(u, front, startMs) && fits(front.request);
  if (counted) {
    // A first frame after attempts that heard nothing may answer any of them
    // (the earlier ones may be lost): it measures from the last of them. Not
    // from an earlier attempt of the request in flight: had it answered
    // that, it would be taken as the reply, not counted.
    qint64 fromMs = front.sentMs;
    for (const Owed& o : u.line)
      if (Unbounded(u, o) && (inFlight == 0 || o.transaction != inFlight)) fromMs = std::max(fromMs, o.sentMs);
    if (timed) Sample(u, startMs - std::max(fromMs, u.lastFrameEndMs));
    u.lastFrameEndMs = endMs;
  } else {
    u.aside.push_back(std::move(front));
  }
  u.line.pop_front();
  return counted;
}

qint64 OwedReplies::ListenUntil() const {
  if (!flight_.active) return 0;
  const Unit* u = Find(flight_.unit);
  if (flight_.alone) return flight_.aloneEndMs + flight_.aloneLookMs;
  // The reply wait, or longer for a unit measured slower more than once.
  if (!flight_.heard && (!u || (u->line.empty() && u->aside.empty())))
    return flight_.sentMs + std::max(kReplyWaitMs, SteadyLook(u));
  // The next frame: an owed reply or this request's, each in the unit's
  // time; this request's own reply has the reply wait at least. A reply set
  // aside came this late after its request: the unit may now take as long.
  qint64 lookMs = Look(u);
  for (const Owed& o : u->aside) lookMs = std::max(lookMs, std::min(kLongestLookMs, o.lateMs + o.lateMs / 4 + kLookMarginMs));
  return std::max(flight_.sentMs + kReplyWaitMs, std::max(flight_.sentMs, u->lastFrameEndMs) + lookMs);
}

bool OwedReplies::Owes(uint8_t unit, qint64 nowMs) {
  Expire(nowMs);
  const Unit* u = Find(unit);
  return u && (!u->line.empty() || !u->aside.empty());
}

bool OwedReplies::OwesAlike(uint8_t unit, const std::function<bool(Request owed)>& alike, qint64 nowMs) const {
  const Unit* u = Find(unit);
  if (!u) return false;
  const auto owed = [&](const Owed& o) { return (nowMs < 0 || o.sentMs + kOwedMs > nowMs) && alike(o.request); };
  return std::ranges::any_of(u->line, owed) || std::ranges::any_of(u->aside, owed);
}

size_t OwedReplies::InLine(uint8_t unit) const {
  const Unit* u = Find(unit);
  return u ? u->line.size() : 0;
}

size_t OwedReplies::Aside(uint8_t unit) const {
  const Unit* u = Find(unit);
  return u ? u->aside.size() : 0;
}

qint64 OwedReplies::LookMs(uint8_t unit) const { return Look(Find(unit)); }

void OwedReplies::Forget() {
  units_.clear();
  flight_ = {};
}

qint64 OwedReplies::SteadyLook(const Unit* unit) {
  if (!unit || unit->samples.size() < 2) return kReplyWaitMs;
  std::vector<qint64> samples(unit->samples.begin(), unit->samples.end());
  std::ranges::sort(samples);
  const qint64 second = samples[samples.size() - 2];
  return std::min(kLongestLookMs, second + second / 4 + kLookMarginMs);
}

qint64 OwedReplies::Look(const Unit* unit) {
  if (!unit || unit->samples.empty()) return kReplyWaitMs;
  const qint64 longest = *std::ranges::max_element(unit->samples);
  return std::min(kLongestLookMs, longest + longest / 4 + kLookMarginMs);
}

bool OwedReplies::Same(const Owed& owed) const {
  return owed.transaction == flight_.transaction && std::ranges::equal(owed.request, flight_.request);
}

bool OwedReplies::AheadInLine(const Unit& unit) const {
  return std::ranges::any_of(unit.line, [this](const Owed& o) { return !Same(o); });
}

// The reply to an attempt that heard nothing may come however late (until
// its time is over) while the unit has sent nothing since; once it answers
// again, the replies it owes in line follow one another, each within its
// reply time of the frame before.
bool OwedReplies::InTurn(const Unit& unit, const Owed& owed, qint64 atMs) {
  if (Unbounded(unit, owed)) return true;
  return atMs - std::max(owed.sentMs, unit.lastFrameEndMs) <= Look(&unit);
}

bool OwedReplies::Unbounded(const Unit& unit, const Owed& owed) {
  return owed.silent && unit.lastFrameEndMs <= owed.sentMs;
}

void OwedReplies::Sample(Unit& unit, qint64 ms) {
  unit.samples.push_back(std::max<qint64>(0, ms));
  if (unit.samples.size() > kSamples) unit.samples.pop_front();
}

bool OwedReplies::TakeAsideReply(Unit& unit, const Fits& fits) {
  const auto it = std::ranges::find_if(unit.aside, [&](const Owed& o) { return fits(o.request); });
  if (it == unit.aside.end()) return false;
  unit.aside.erase(it);
  return true;
}

void OwedReplies::Expire(qint64 nowMs) {
  const auto over = [nowMs](const Owed& o) { return o.sentMs + kOwedMs <= nowMs; };
  for (auto& [address, unit] : units_) {
    std::erase_if(unit.line, over);
    std::erase_if(unit.aside, over);
  }
}

const OwedReplies::Unit* OwedReplies::Find(uint8_t unit) const {
  const auto found = units_.find(unit);
  return found == units_.end() ? nullptr : &found->second;
}
