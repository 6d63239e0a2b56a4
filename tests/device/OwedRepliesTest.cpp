// Which request a frame answers, decided from what the line owes alone: a
// table of histories (attempts sent, frames heard, attempts that ended with
// nothing) with the decision the rule must make at each frame. Times in
// milliseconds. A read's reply carries only its length, so two reads of one
// length get replies of one shape; a write's echo names its register.
#include "device/OwedReplies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Verdict = OwedReplies::Verdict;

enum class Kind {
  Read,     // a read of `n` registers goes out (`of`: whose attempt it is)
  Write,    // a write of register `n` goes out (`of`: whose attempt it is)
  Reply,    // a read's reply of `n` registers comes from `unit`
  Echo,     // a write's echo of register `n` comes from `unit`
  Refusal,  // an exception reply to a write comes from `unit`: any write's
  Refused,  // a read's refusal (exception 02) comes from `unit`: any read's
  Proves,   // check: whether the read sent at event `of` is proven refused (`owes`)
  Early,    // a read's reply of `n` registers that began before the attempt in flight could be answered
  Ends,     // the attempt ends with nothing taken
  Listen,   // check: until when the attempt listens (`t`)
  Owes,     // check: whether a read of `n` registers is owed by another transaction (`owes`)
};

// An attempt's transaction: a new one, the last attempt's, or that of the attempt sent at event `of`.
constexpr int kNew = -1;
constexpr int kLast = -2;

struct Event {
  Kind kind;
  qint64 t = 0;
  int n = 1;
  int of = kNew;
  uint8_t unit = 1;
  Verdict verdict = Verdict::Take;
  bool owes = false;
};

Event Read(qint64 t, int n, uint8_t unit = 1) { return {Kind::Read, t, n, kNew, unit}; }
Event Retry(qint64 t, int n) { return {Kind::Read, t, n, kLast}; }
Event Write(qint64 t, int reg, int of = kNew) { return {Kind::Write, t, reg, of}; }
Event Reply(qint64 t, int n, Verdict v, uint8_t unit = 1) { return {Kind::Reply, t, n, kNew, unit, v}; }
Event Early(qint64 t, int n, Verdict v) { return {Kind::Early, t, n, kNew, 1, v}; }
Event Echo(qint64 t, int reg, Verdict v) { return {Kind::Echo, t, reg, kNew, 1, v}; }
Event Refusal(qint64 t, Verdict v) { return {Kind::Refusal, t, 0, kNew, 1, v}; }
Event Refused(qint64 t, Verdict v) { return {Kind::Refused, t, 0, kNew, 1, v}; }
Event Proves(int of, bool proven) { return {Kind::Proves, 0, 0, of, 1, Verdict::Take, proven}; }
Event Ends() { return {Kind::Ends}; }
Event Listen(qint64 until) { return {Kind::Listen, until}; }
Event Owes(qint64 t, int n, bool owes) { return {Kind::Owes, t, n, kNew, 1, Verdict::Take, owes}; }

std::vector<uint8_t> Request(uint8_t unit, uint8_t function, int n) {
  // A read of n registers from 0; a write of register n.
  if (function == 3) return {unit, 3, 0, 0, 0, static_cast<uint8_t>(n), 0, 0};
  return {unit, 16, 0, static_cast<uint8_t>(n), 0, 1, 4, 0, 0, 0, 0, 0, 0};
}

OwedReplies::Fits FitsOf(uint8_t unit, uint8_t function, int n) {
  return [=](OwedReplies::Request r) { return r[0] == unit && r[1] == function && (function == 3 ? r[5] : r[3]) == n; };
}

struct History {
  const char* name;
  std::vector<Event> events;
};

void Replay(const History& h) {
  SCOPED_TRACE(h.name);
  OwedReplies owed;
  std::vector<uint32_t> transactions(h.events.size(), OwedReplies::kNewTransaction);
  uint32_t last = OwedReplies::kNewTransaction;
  for (size_t i = 0; i < h.events.size(); ++i) {
    const Event& e = h.events[i];
    SCOPED_TRACE(testing::Message() << "event " << i);
    switch (e.kind) {
      case Kind::Read:
      case Kind::Write: {
        const uint32_t of = e.of == kNew    ? OwedReplies::kNewTransaction
                            : e.of == kLast ? last
                                            : transactions.at(static_cast<size_t>(e.of));
        last = transactions[i] = owed.Sent(Request(e.unit, e.kind == Kind::Read ? 3 : 16, e.n), e.t, of);
        break;
      }
      case Kind::Reply:
      case Kind::Early:
      case Kind::Echo: {
        const uint8_t function = e.kind == Kind::Echo ? 16 : 3;
        EXPECT_EQ(owed.Heard(e.unit, FitsOf(e.unit, function, e.n), e.t, e.t + 10, e.kind != Kind::Early, true,
                             e.kind == Kind::Echo),
                  e.verdict);
        break;
      }
      case Kind::Refusal: {
        const auto anyWrite = [&e](OwedReplies::Request r) { return r[0] == e.unit && r[1] == 16; };
        EXPECT_EQ(owed.Heard(e.unit, anyWrite, e.t, e.t + 10), e.verdict);
        break;
      }
      case Kind::Refused: {
        const auto anyRead = [&e](OwedReplies::Request r) { return r[0] == e.unit && r[1] == 3; };
        EXPECT_EQ(owed.Heard(e.unit, anyRead, e.t, e.t + 10, true, true, false, true), e.verdict);
        break;
      }
      case Kind::Proves: EXPECT_EQ(owed.ProveRefused(e.unit, transactions.at(static_cast<size_t>(e.of))), e.owes); break;
      case Kind::Ends: owed.Unanswered(); break;
      case Kind::Listen: EXPECT_EQ(owed.ListenUntil(), e.t); break;
      case Kind::Owes: {
        const std::vector<uint8_t> next = Request(e.unit, 3, e.n);
        EXPECT_EQ(owed.OwesAlike(e.unit, [&](OwedReplies::Request r) { return r[1] == 3 && r[5] == next[5]; }, e.t), e.owes);
        break;
      }
    }
  }
}

const History kHistories[] = {
    {"a clean line: the reply wait, and the first reply is taken",
     {Read(0, 1), Listen(1000), Reply(12, 1, Verdict::Take), Read(30, 2), Listen(1030), Reply(42, 2, Verdict::Take),
      Owes(50, 1, false)}},
    {"a lost request: the retry takes its reply, and the first attempt stays owed by its length",
     {Read(0, 1), Ends(), Retry(1000, 1), Reply(1012, 1, Verdict::Take), Owes(1100, 1, true), Owes(1100, 2, false),
      // A later read of another length takes its own reply at once; a reply of the owed length settles that.
      Read(1100, 2), Reply(1112, 1, Verdict::Settled), Reply(1130, 2, Verdict::Take), Owes(1200, 1, false)}},
    {"an owed reply of the length the request in flight has: neither taken nor settled, ever",
     {Read(0, 1), Ends(), Read(1000, 1), Reply(1012, 1, Verdict::Doubtful), Reply(1030, 1, Verdict::Doubtful), Ends(),
      Owes(1100, 1, true)}},
    {"a frame two other transactions' attempts may answer settles neither",
     {Read(0, 3), Ends(), Read(1000, 3), Ends(), Read(2000, 1), Reply(2010, 3, Verdict::Doubtful),
      Reply(2020, 3, Verdict::Doubtful), Reply(2030, 1, Verdict::Take), Owes(2100, 3, true)}},
    {"one transaction's attempts: a frame of their shape settles one at a time, oldest first",
     {Read(0, 3), Ends(), Retry(1000, 3), Ends(), Retry(2000, 3), Ends(), Read(3000, 1),
      Reply(3010, 3, Verdict::Settled), Reply(3020, 3, Verdict::Settled), Reply(3030, 3, Verdict::Settled),
      Reply(3040, 3, Verdict::Stray), Reply(3050, 1, Verdict::Take)}},
    {"a frame no owed attempt has the shape of is stray",
     {Read(0, 1), Reply(10, 2, Verdict::Stray), Reply(20, 1, Verdict::Stray, 2), Reply(30, 1, Verdict::Take)}},
    {"a reply begun before the attempt could be answered is no reply to it, but may be an earlier attempt's",
     {Read(0, 1), Early(5, 1, Verdict::Stray), Ends(), Retry(1000, 1), Early(1001, 1, Verdict::Take)}},
    {"another unit's owed reply during an attempt is settled, and the attempt listens on",
     {Read(0, 1, 2), Ends(), Read(1000, 1), Reply(1010, 1, Verdict::Settled, 2), Reply(1030, 1, Verdict::Take)}},
    {"a write's echo names its register: another register's owed echo is no doubt",
     {Write(0, 100), Ends(), Write(1000, 101), Echo(1010, 100, Verdict::Settled), Echo(1020, 101, Verdict::Take),
      // The same register's echo owed: the echo is doubtful.
      Write(2000, 102), Ends(), Write(3000, 102), Echo(3010, 102, Verdict::Doubtful)}},
    {"an attempt is owed 20 s, then its length is free again",
     {Read(0, 1), Ends(), Owes(19999, 1, true), Owes(20000, 1, false), Read(20000, 1), Reply(20010, 1, Verdict::Take)}},
    {"a write is owed until its echo comes, however late: a later write of its register is in doubt, and an "
     "attempt listens only for the replies still owed in their time",
     {Write(0, 100), Ends(), Read(25000, 1), Reply(26500, 1, Verdict::Take), Write(60000, 100), Listen(61000),
      Echo(60010, 100, Verdict::Doubtful), Ends(), Write(61000, 101), Ends(), Echo(90000, 101, Verdict::Settled)}},
    {"a refusal names no write: past 20 s it answers no earlier write, and within them it may",
     {Write(0, 100), Ends(), Write(30000, 101), Refusal(30010, Verdict::Take), Write(40000, 102), Ends(),
      Write(41000, 103), Refusal(41010, Verdict::Doubtful)}},
    {"a write's attempt after a read between its attempts is the write's: the read's late reply is no reply to it",
     {Write(0, 100), Ends(), Read(1000, 1), Ends(), Write(2000, 100, 0), Reply(2300, 1, Verdict::Settled),
      Echo(2310, 100, Verdict::Take)}},
    {"refusals more than other transactions' attempts could have had: one is the read's, whose length is then free",
     {Read(0, 1), Ends(), Read(1000, 2), Refused(1010, Verdict::Doubtful), Ends(), Proves(2, false), Retry(2000, 2),
      Refused(2010, Verdict::Doubtful), Ends(), Proves(2, true), Owes(3000, 2, false), Owes(3000, 1, true),
      Read(3000, 2), Reply(3010, 2, Verdict::Take),
      // Its late refusal may still come, and is no other read's.
      Refused(3020, Verdict::Doubtful)}},
    {"as many refusals as other transactions' attempts may answer prove nothing",
     {Read(0, 1), Ends(), Retry(1000, 1), Ends(), Read(2000, 2), Refused(2010, Verdict::Doubtful),
      Refused(2020, Verdict::Doubtful), Ends(), Proves(4, false), Owes(3000, 2, true)}},
    {"the reply in flight's own earlier attempts do not make its length owed",
     {Read(0, 1), Ends(), Retry(1000, 1), Owes(1000, 1, false)}},
    {"a unit whose every reply is 1.2 s late: measured from the oldest attempt it may answer, then waited for",
     {Read(0, 1), Ends(), Retry(1000, 1), Reply(1200, 1, Verdict::Take), Read(1210, 2),
      // The unit owes the retry's reply: it sends that first, each in its time.
      Listen(1210 + 1200 + 300 + 50),
      // Measured from the frame before.
      Reply(2400, 1, Verdict::Settled), Listen(2410 + 1200 + 300 + 50), Reply(3600, 2, Verdict::Take), Read(3610, 3),
      // Two samples: a clean attempt waits as long as the unit takes.
      Listen(3610 + 1190 + 297 + 50), Reply(4810, 3, Verdict::Take)}},
};

}  // namespace

TEST(OwedRepliesTest, EachHistoryGetsItsDecisions) {
  for (const History& h : kHistories) Replay(h);
}
