#pragma once
// What the line still owes, and which request a whole frame heard on it
// answers. It has no clock of its own: every call says when (milliseconds of
// the monotonic clock).
//
// The rule, in full:
//  - every attempt sent is owed by its unit until a whole, good frame of its
//    shape settles it, or kOwedMs pass (a write's, until its echo comes: see
//    Expire);
//  - a frame is taken by the request in flight only when every owed attempt
//    whose shape it has belongs to that request's own transaction;
//  - a frame whose shape only one other transaction's attempts have settles
//    the oldest of them; one that several transactions' attempts share
//    settles nothing (which of them it answers cannot be told);
//  - damaged bytes settle nothing;
//  - a read's refusal depends on its registers alone, and each attempt has at
//    most one reply: when the refusals heard lately could not all be replies
//    to attempts of other transactions, one of them is a read's, which is
//    refused, and its attempts owe refusals only from then on (ProveRefused).
// The shape of a frame is what it can answer (the Fits the caller gives: the
// unit, the function or its exception, a read's byte count, a write's echo).
// The program asks its requests in shapes that no owed attempt of another
// transaction has (OwesAlike), so a reply of its own is taken the moment it
// comes, and a late, held or lost one of another request can never be: a
// value is only ever taken from a reply to one of its own transaction's
// attempts. Time decides only how long an attempt listens (ListenUntil) and
// when an owed attempt is given up, never which request a frame answers.
#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <vector>

class OwedReplies {
 public:
  using Request = std::span<const uint8_t>;
  // Whether the frame heard could be the reply to that request.
  using Fits = std::function<bool(Request request)>;

  // An attempt's wait for its reply, at least.
  static constexpr qint64 kReplyWaitMs = 1000;
  // How long after its request a reply may still come: later than a unit
  // answers, or a gateway holds a reply, on any line it is used on.
  static constexpr qint64 kOwedMs = 20000;
  // The longest a unit is listened to for one frame, however slow it was found.
  static constexpr qint64 kLongestLookMs = 10000;
  // The look: the longest of the unit's last kSamples reply times, a quarter
  // more, and this margin for the program's own looks at the line.
  static constexpr size_t kSamples = 8;
  static constexpr qint64 kLookMarginMs = 50;

  enum class Verdict : uint8_t {
    Take,      // only the request in flight's own attempts have its shape: its reply
    Settled,   // only one other transaction's attempts have its shape: the oldest is answered
    Doubtful,  // attempts of several transactions have its shape: nothing taken or settled
    Stray,     // no owed attempt has its shape: the line is out of step
  };

  // Sent's `transaction` for the first attempt of a transaction.
  static constexpr uint32_t kNewTransaction = 0;
  // An attempt goes on the line: owed from now, and in flight until it is
  // answered (Take) or ends (Unanswered). `transaction`: the one it is an
  // attempt of, as an earlier Sent returned it, however many transactions
  // went out since (a read-back between a write's attempts is one of its
  // own); kNewTransaction: a new one. Returns the attempt's transaction.
  uint32_t Sent(Request request, qint64 ms, uint32_t transaction = kNewTransaction);
  // A whole, good frame from `unit`, its first bytes seen at `startMs` and its
  // end at `endMs`; `fits` tells which requests it may answer.
  // `mayBeThisAttempt`: false when it began before the attempt in flight
  // could have been answered (it may still answer an earlier attempt).
  // `timed`: the times are when the frame came (measure the unit by them).
  // `echo`: a write's echo, which names its register and quantity: it alone
  // may answer a write sent more than kOwedMs ago (a refusal names nothing).
  // `refusal`: a read's refusal (exception 02), which an attempt proven
  // refused may still be owed.
  Verdict Heard(uint8_t unit, const Fits& fits, qint64 startMs, qint64 endMs, bool mayBeThisAttempt = true,
                bool timed = true, bool echo = false, bool refusal = false);
  // Whether that transaction's read must have had one of the unit's
  // refusals heard lately: they cannot each answer a different attempt of
  // other transactions that was owed when it came. Its attempts then owe
  // refusals only: no frame of values is theirs, nor is their length owed.
  bool ProveRefused(uint8_t unit, uint32_t transaction);
  // The attempt in flight ends with nothing taken; it stays owed.
  void Unanswered();
  // Until when the attempt in flight listens for its next frame.
  qint64 ListenUntil() const;

  // Whether some owed attempt has that shape, and only the request in
  // flight's own transaction's attempts have it.
  bool OnlyInFlightFits(uint8_t unit, const Fits& fits) const;
  bool Owes(uint8_t unit, qint64 nowMs);
  // Whether the unit owes a reply to an attempt of another transaction than
  // the one in flight that `alike` says a reply to the request about to go
  // out could be taken for; without the time now, one whose time ran out
  // since the last request still counts. One that owes a refusal only is no
  // read's values.
  bool OwesAlike(uint8_t unit, const std::function<bool(Request owed)>& alike, qint64 nowMs = -1) const;
  // Whether an attempt of that transaction of the unit is still owed.
  bool OwesTransaction(uint8_t unit, uint32_t transaction, qint64 nowMs) const;
  // When the newest attempt of the unit that `alike` says was sent (-1: none owed).
  qint64 NewestAlikeMs(uint8_t unit, const std::function<bool(Request owed)>& alike) const;
  // How many attempts of the unit are owed.
  size_t Count(uint8_t unit) const;
  // How long that unit takes to answer on this line, a margin added; the
  // reply wait before any of its replies was measured.
  qint64 LookMs(uint8_t unit) const;
  bool InFlight() const { return flight_.active; }
  // Why the last decision was made, and the attempt it settled (empty: none),
  // for the line's trace.
  const char* Why() const { return why_; }
  const std::vector<uint8_t>& SettledRequest() const { return settled_; }
  // A new line: nothing owed, nothing measured.
  void Forget();

 private:
  static constexpr uint8_t kWriteFunction = 16;
  struct Owed {
    std::vector<uint8_t> request;
    qint64 sentMs = 0;
    uint32_t transaction = 0;
    uint64_t attempt = 0;
    bool refusalOnly = false;  // of a read proven refused
  };
  // A refusal heard, and the owed attempts it may answer.
  struct HeardRefusal {
    qint64 ms = 0;
    std::vector<std::pair<uint64_t, uint32_t>> attempts;  // attempt, its transaction
  };
  struct Unit {
    std::deque<Owed> owed;  // oldest first
    std::deque<HeardRefusal> refusals;  // oldest first
    std::deque<qint64> samples;
    qint64 lastFrameEndMs = -1;
  };
  struct Flight {
    bool active = false;
    uint8_t unit = 0;
    qint64 sentMs = 0;
    uint32_t transaction = 0;
    uint64_t attempt = 0;
  };

  // Whether that attempt's reply may still come at `ms`, as a read's may.
  static bool Recent(const Owed& owed, qint64 ms) { return owed.sentMs + kOwedMs > ms; }
  static qint64 Look(const Unit* unit);
  // The same of the second longest: one reply late by chance lengthens no wait.
  static qint64 SteadyLook(const Unit* unit);
  static void Sample(Unit& unit, qint64 ms);
  void Settle(Unit& unit, std::deque<Owed>::iterator owed, qint64 startMs, qint64 endMs, bool timed);
  void Expire(qint64 nowMs);
  const Unit* Find(uint8_t unit) const;

  std::map<uint8_t, Unit> units_;
  Flight flight_;
  const char* why_ = "";
  std::vector<uint8_t> settled_;
  uint32_t transactions_ = 0;
  uint64_t attempts_ = 0;
};
