#include "device/OwedReplies.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

uint32_t OwedReplies::Sent(Request request, qint64 ms, uint32_t transaction) {
  Expire(ms);
  if (transaction == kNewTransaction) transaction = ++transactions_;
  flight_ = {};
  if (request.empty()) return transaction;
  flight_ = {true, request.front(), ms, transaction, ++attempts_};
  units_[request.front()].owed.push_back({{request.begin(), request.end()}, ms, transaction, attempts_});
  return transaction;
}

OwedReplies::Verdict OwedReplies::Heard(uint8_t unit, const Fits& fits, qint64 startMs, qint64 endMs,
                                        bool mayBeThisAttempt, bool timed, bool echo, bool refusal) {
  Expire(startMs);
  settled_.clear();
  const bool inFlight = flight_.active && unit == flight_.unit;
  Unit& u = units_[unit];
  // The owed attempts of the frame's shape: the oldest, whose they are.
  auto oldest = u.owed.end();
  bool any = false;
  bool ours = false;
  bool others = false;
  bool severalOthers = false;
  uint32_t other = 0;
  HeardRefusal heard{startMs, {}};
  for (auto it = u.owed.begin(); it != u.owed.end(); ++it) {
    if (inFlight && !mayBeThisAttempt && it->attempt == flight_.attempt) continue;
    if (!echo && !Recent(*it, startMs)) continue;
    if (!fits(it->request) || (it->refusalOnly && !refusal)) continue;
    if (refusal) heard.attempts.emplace_back(it->attempt, it->transaction);
    if (oldest == u.owed.end()) oldest = it;
    any = true;
    if (inFlight && it->transaction == flight_.transaction) {
      ours = true;
    } else if (!others) {
      others = true;
      other = it->transaction;
    } else if (it->transaction != other) {
      severalOthers = true;
    }
  }
  if (!any) {
    u.lastFrameEndMs = endMs;
    why_ = "no owed request has its shape";
    return Verdict::Stray;
  }
  if (refusal) {
    // Kept while the attempts it may answer could still be proven refused.
    while (!u.refusals.empty() && u.refusals.front().ms + 2 * kOwedMs <= startMs) u.refusals.pop_front();
    u.refusals.push_back(std::move(heard));
  }
  if (ours && others) {
    u.lastFrameEndMs = endMs;
    why_ = "an attempt of this transaction and one of another have its shape";
    return Verdict::Doubtful;
  }
  if (severalOthers) {
    u.lastFrameEndMs = endMs;
    why_ = "attempts of several transactions have its shape";
    return Verdict::Doubtful;
  }
  // Which of one transaction's attempts it answers says nothing of whose
  // values it holds. A unit in order answers the oldest first: measured from
  // it, the look is no shorter than the unit may now take (one request lost
  // lengthens only the waits of attempts that hear nothing).
  Settle(u, oldest, startMs, endMs, timed);
  if (ours) {
    flight_ = {};
    why_ = "only this transaction's attempts have its shape";
    return Verdict::Take;
  }
  why_ = "only one other transaction's attempts have its shape";
  return Verdict::Settled;
}

void OwedReplies::Settle(Unit& u, std::deque<Owed>::iterator owed, qint64 startMs, qint64 endMs, bool timed) {
  if (timed) Sample(u, startMs - std::max(owed->sentMs, u.lastFrameEndMs));
  settled_ = std::move(owed->request);
  u.owed.erase(owed);
  u.lastFrameEndMs = endMs;
}

void OwedReplies::Unanswered() { flight_ = {}; }

// Each refusal heard answers a different attempt among those it may answer
// (a unit answers a request once). If they can be so shared out, but not
// without the transaction's attempts, one of them is its reply. Fewer
// refusals kept (the oldest dropped) only ever prove less.
bool OwedReplies::ProveRefused(uint8_t unit, uint32_t transaction) {
  const auto found = units_.find(unit);
  if (found == units_.end()) return false;
  Unit& u = found->second;
  const std::deque<HeardRefusal>& refusals = u.refusals;
  const auto shareOut = [&refusals](std::optional<uint32_t> without) {
    std::map<uint64_t, size_t> answering;  // attempt: the refusal it answers
    for (size_t r = 0; r < refusals.size(); ++r) {
      std::set<uint64_t> tried;
      // Another attempt for it, or one for the refusal that has this one's.
      std::function<bool(size_t)> place = [&](size_t k) {
        for (const auto& [attempt, of] : refusals[k].attempts) {
          if ((without && of == *without) || !tried.insert(attempt).second) continue;
          const auto taken = answering.find(attempt);
          if (taken == answering.end() || place(taken->second)) {
            answering[attempt] = k;
            return true;
          }
        }
        return false;
      };
      if (!place(r)) return false;
    }
    return true;
  };
  const bool mayBeIts = std::ranges::any_of(refusals, [transaction](const HeardRefusal& r) {
    return std::ranges::any_of(r.attempts, [transaction](const auto& a) { return a.second == transaction; });
  });
  // Refusals that no sharing out explains say nothing (a unit that answered twice).
  if (!mayBeIts || shareOut(transaction) || !shareOut(std::nullopt)) return false;
  for (Owed& o : u.owed)
    if (o.transaction == transaction) o.refusalOnly = true;
  return true;
}

qint64 OwedReplies::ListenUntil() const {
  if (!flight_.active) return 0;
  const Unit* u = Find(flight_.unit);
  // The reply wait, or longer for a unit measured slower more than once.
  qint64 until = flight_.sentMs + std::max(kReplyWaitMs, SteadyLook(u));
  // A unit that owes earlier replies sends them first, each in its time.
  const auto earlier = [this](const Owed& o) { return o.attempt != flight_.attempt && Recent(o, flight_.sentMs); };
  if (u && (std::ranges::any_of(u->owed, earlier) || u->lastFrameEndMs > flight_.sentMs))
    until = std::max(until, std::max(flight_.sentMs, u->lastFrameEndMs) + Look(u));
  return until;
}

bool OwedReplies::OnlyInFlightFits(uint8_t unit, const Fits& fits) const {
  const Unit* u = Find(unit);
  if (!flight_.active || unit != flight_.unit || !u) return false;
  bool any = false;
  for (const Owed& o : u->owed) {
    if (o.refusalOnly || !fits(o.request)) continue;
    if (o.transaction != flight_.transaction) return false;
    any = true;
  }
  return any;
}

bool OwedReplies::Owes(uint8_t unit, qint64 nowMs) {
  Expire(nowMs);
  return Count(unit) > 0;
}

bool OwedReplies::OwesTransaction(uint8_t unit, uint32_t transaction, qint64 nowMs) const {
  const Unit* u = Find(unit);
  return u && std::ranges::any_of(u->owed, [&](const Owed& o) {
           return o.transaction == transaction && Recent(o, nowMs);
         });
}

bool OwedReplies::OwesAlike(uint8_t unit, const std::function<bool(Request owed)>& alike, qint64 nowMs) const {
  const Unit* u = Find(unit);
  if (!u) return false;
  return std::ranges::any_of(u->owed, [&](const Owed& o) {
    const bool inFlight = flight_.active && o.transaction == flight_.transaction;
    return !inFlight && !o.refusalOnly && (nowMs < 0 || Recent(o, nowMs)) && alike(o.request);
  });
}

qint64 OwedReplies::NewestAlikeMs(uint8_t unit, const std::function<bool(Request owed)>& alike) const {
  const Unit* u = Find(unit);
  qint64 newest = -1;
  if (u)
    for (const Owed& o : u->owed)
      if (!o.refusalOnly && alike(o.request)) newest = std::max(newest, o.sentMs);
  return newest;
}

size_t OwedReplies::Count(uint8_t unit) const {
  const Unit* u = Find(unit);
  return u ? u->owed.size() : 0;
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

void OwedReplies::Sample(Unit& unit, qint64 ms) {
  unit.samples.push_back(std::max<qint64>(0, ms));
  if (unit.samples.size() > kSamples) unit.samples.pop_front();
}

// A write's echo names only its first register and quantity, and carries no
// time: one held longer than kOwedMs would pass for a later write's of the
// same registers. So a write stays owed until an echo of its shape settles
// it, however long ago it went out, and that later write is confirmed by
// reading back (writes are rare; a read's owed attempts would cost every
// read of their length a register more). A refusal names nothing: past
// kOwedMs it is no write's (else every later refusal of a write would be in doubt).
void OwedReplies::Expire(qint64 nowMs) {
  for (auto& [address, unit] : units_)
    std::erase_if(unit.owed, [&](const Owed& o) {
      const bool write = o.request.size() > 1 && o.request[1] == kWriteFunction;
      return !write && !Recent(o, nowMs) && !(flight_.active && o.attempt == flight_.attempt);
    });
}

const OwedReplies::Unit* OwedReplies::Find(uint8_t unit) const {
  const auto found = units_.find(unit);
  return found == units_.end() ? nullptr : &found->second;
}
