// Which request a frame answers, decided from the line's history alone: a
// table of histories (requests sent, frames heard, attempts that heard
// nothing more) with the decision the rule must make at each frame. Times in
// milliseconds; every read asks one register, so a read's reply could answer
// any read and only a write's echo tells its register.
#include "device/OwedReplies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Verdict = OwedReplies::Verdict;

enum class Kind {
  Read,      // a read of `reg` goes out (`retry`: another attempt of the last one)
  Write,     // a write of `reg` goes out
  Reply,     // a read's reply comes from `unit`
  Echo,      // a write's echo of `reg` comes from `unit`
  Alone,     // nothing followed the frame said TakeIfAlone of: it is taken
  Followed,  // another frame followed it: the attempt ends, nothing taken
  Quiet,     // the attempt listened to its end and heard nothing more
  Drained,   // a read's reply among the bytes dropped after an attempt: whether it was owed
  Listen,    // check: until when the attempt listens (`t`)
};

struct Event {
  Kind kind;
  qint64 t = 0;
  int reg = 0;
  bool retry = false;
  uint8_t unit = 1;
  // Reply, Echo: the decision; Quiet: whether the last frame counted is taken.
  Verdict verdict = Verdict::Take;
  bool taken = false;
};

Event Read(qint64 t, int reg, uint8_t unit = 1) { return {Kind::Read, t, reg, false, unit}; }
Event Retry(qint64 t, int reg) { return {Kind::Read, t, reg, true}; }
Event Write(qint64 t, int reg) { return {Kind::Write, t, reg}; }
Event Reply(qint64 t, Verdict v, uint8_t unit = 1) { return {Kind::Reply, t, 0, false, unit, v}; }
Event Echo(qint64 t, int reg, Verdict v) { return {Kind::Echo, t, reg, false, 1, v}; }
Event Alone() { return {Kind::Alone}; }
Event Followed() { return {Kind::Followed}; }
Event Quiet(bool takesLastCounted = false) { return {Kind::Quiet, 0, 0, false, 1, Verdict::Take, takesLastCounted}; }
Event Listen(qint64 until) { return {Kind::Listen, until}; }
Event Drained(qint64 t, bool owed) { return {Kind::Drained, t, 0, false, 1, Verdict::Take, owed}; }

std::vector<uint8_t> Request(uint8_t unit, uint8_t function, int reg) {
  return {unit, function, 0, static_cast<uint8_t>(reg), 0, 1, 0, 0};
}

struct History {
  const char* name;
  std::vector<Event> events;
};

// A unit measured answering in about 12 ms: one clean read first.
std::vector<Event> Measured(std::vector<Event> events, uint8_t unit = 1) {
  events.insert(events.begin(), {Read(-1000, 99, unit), Reply(-988, Verdict::Take, unit)});
  return events;
}

void Replay(const History& h) {
  SCOPED_TRACE(h.name);
  OwedReplies owed;
  std::vector<uint8_t> inFlight;
  for (size_t i = 0; i < h.events.size(); ++i) {
    const Event& e = h.events[i];
    SCOPED_TRACE(testing::Message() << "event " << i);
    switch (e.kind) {
      case Kind::Read:
      case Kind::Write:
        inFlight = Request(e.unit, e.kind == Kind::Read ? 3 : 16, e.reg);
        owed.Sent(inFlight, e.t, e.retry);
        break;
      case Kind::Reply:
      case Kind::Echo: {
        const uint8_t function = e.kind == Kind::Reply ? 3 : 16;
        const auto fits = [&](OwedReplies::Request r) {
          return r[0] == e.unit && r[1] == function && (function == 3 || r[3] == e.reg);
        };
        const bool mayBeOurs = !inFlight.empty() && fits(inFlight);
        EXPECT_EQ(owed.Heard(e.unit, mayBeOurs, fits, e.t, e.t + 10), e.verdict);
        break;
      }
      case Kind::Alone: owed.TakeAlone(); break;
      case Kind::Followed: owed.Unanswered(); break;
      case Kind::Quiet:
        EXPECT_EQ(owed.TakeLastCounted(), e.taken);
        if (!e.taken) owed.Unanswered();
        break;
      case Kind::Listen: EXPECT_EQ(owed.ListenUntil(), e.t); break;
      case Kind::Drained: {
        const auto fits = [&](OwedReplies::Request r) { return r[0] == e.unit && r[1] == 3; };
        EXPECT_EQ(owed.CountOff(e.unit, fits, e.t, e.t + 10), e.taken);
        break;
      }
    }
  }
}

const History kHistories[] = {
    {"a clean line: the reply wait, and the first reply is taken",
     {Read(0, 10), Listen(1000), Reply(12, Verdict::Take), Read(30, 11), Listen(1030), Reply(42, Verdict::Take)}},
    {"a unit whose every reply is 1.2 s late",
     {Read(0, 10), Quiet(),
      // The retry takes the first attempt's reply; the retry's own is still to come.
      Retry(1000, 10), Reply(1200, Verdict::Take),
      // The next read counts it, then takes its own.
      Read(1210, 11), Reply(2400, Verdict::Counted), Reply(3600, Verdict::Take),
      // Measured late more than once: a clean line waits as long as this unit takes.
      Read(3610, 12), Listen(3610 + 1190 + 297 + 50), Reply(4810, Verdict::Take)}},
    {"the main window's poll left its reply owed: the dump's first read never takes it",
     Measured({Read(0, 256), Quiet(), Read(1000, 0), Reply(1200, Verdict::Counted), Reply(2400, Verdict::Take)})},
    {"behind a gateway: a reply held up and the next pass's own arrive together, the last is taken",
     Measured({Read(0, 257), Quiet(), Read(1000, 257), Reply(1100, Verdict::Counted),
               Reply(1115, Verdict::Take)})},
    {"a unit held up: its late reply in the next read's time, that read's own at once after it: taken",
     Measured({Read(0, 257), Quiet(), Read(1000, 257), Reply(1030, Verdict::Counted), Reply(1050, Verdict::Take)})},
    {"one reply held while the unit answers the next read at once, heard later than the unit's time after that one: "
     "the two cannot be told apart, neither is taken, nothing is owed",
     Measured({Read(0, 257), Quiet(), Read(1000, 257), Reply(1012, Verdict::Counted), Reply(1600, Verdict::Refused),
               Read(1700, 257), Listen(2700), Reply(1712, Verdict::Take)})},
    {"a unit slow since the poll whose reply is owed: that reply in the read's time, the read's own a second later: "
     "neither is taken, the retry takes its own",
     Measured({Read(0, 256), Quiet(), Read(1000, 0), Reply(1050, Verdict::Counted), Reply(2050, Verdict::Refused),
               Retry(2150, 0), Listen(2150 + 990 + 247 + 50), Reply(3200, Verdict::Take)})},
    {"a unit slow since the poll: that reply long after the read's request and nothing more: not taken",
     Measured({Read(0, 256), Quiet(), Read(1000, 30), Reply(1500, Verdict::Counted), Quiet(false)})},
    {"a unit 2.5 s late since the poll: a read's retry hears the poll's reply, measured from the poll, and then "
     "the read's first attempt's; the retry's own is counted by the next read",
     Measured({Read(0, 256), Quiet(), Read(1000, 30), Quiet(), Retry(2000, 30), Reply(2524, Verdict::Counted),
               Listen(2534 + 2524 + 631 + 50), Reply(5038, Verdict::Take), Read(5048, 203),
               Reply(7552, Verdict::Counted), Reply(10066, Verdict::Take)})},
    {"behind a gateway: a late first reply after the retry was answered lands before a later read's own",
     Measured({Read(0, 27), Quiet(), Retry(1000, 27), Reply(1010, Verdict::Take),
               // Its turn has passed: owed aside, so a reply alone is taken...
               Read(1200, 28), Reply(1212, Verdict::TakeIfAlone), Alone(),
               // ...and one that another frame follows is not.
               Read(1400, 29), Reply(2500, Verdict::TakeIfAlone), Followed(),
               // Both are dropped and counted off; the line is clean again.
               Drained(2500, true), Drained(2520, true), Retry(2700, 29), Reply(2712, Verdict::Take)})},
    {"a retry's reply later than the unit takes may answer the first attempt of a unit turned slow: the retry's "
     "own is still owed, and the next read counts it",
     Measured({Read(0, 27), Quiet(), Retry(1000, 27), Reply(1150, Verdict::Take), Read(1200, 28),
               Reply(1390, Verdict::Counted), Reply(1402, Verdict::Take)})},
    {"a retry may take its own earlier attempt's reply, never an earlier read's of the same register",
     Measured({Read(0, 10), Quiet(), Retry(1000, 10), Reply(1300, Verdict::Take), Read(5000, 11),
               Reply(5012, Verdict::TakeIfAlone), Alone(), Read(6000, 10), Reply(6012, Verdict::TakeIfAlone),
               Alone()})},
    {"a reply 7 s late is still owed: with another frame after it, nothing is taken",
     Measured({Read(0, 10), Quiet(), Retry(1000, 10), Reply(1012, Verdict::Take), Read(7000, 20),
               Reply(7005, Verdict::TakeIfAlone), Followed(), Drained(7005, true), Drained(7012, true),
               Retry(7100, 20), Reply(7112, Verdict::Take)})},
    {"a lost request: the unit's only frame after it answers the request it heard last",
     Measured({Read(0, 10), Quiet(), Read(1000, 20), Reply(1012, Verdict::Counted), Quiet(true), Read(2500, 21),
               Reply(2512, Verdict::TakeIfAlone), Alone()})},
    {"two requests lost or late and two frames: the last may be the second's, this one lost: nothing is taken",
     Measured({Read(0, 10), Quiet(), Read(1000, 20), Quiet(), Read(2000, 30), Reply(2012, Verdict::Counted),
               Reply(2030, Verdict::Counted), Quiet(false)})},
    {"two units on one line: one's late reply is counted off its own owed reply",
     Measured(Measured({Read(0, 10, 1), Quiet(), Read(1000, 20, 2), Reply(1005, Verdict::Counted, 1),
                        Reply(1012, Verdict::Take, 2), Read(1100, 11, 1), Reply(1112, Verdict::Take, 1)}),
              2)},
    {"a frame that cannot be the owed reply is not counted against it",
     Measured({Write(0, 30), Quiet(), Read(1000, 10), Echo(1005, 30, Verdict::Counted), Reply(1012, Verdict::Take),
               Write(2000, 31), Quiet(), Read(3000, 10), Reply(3012, Verdict::Take)})},
    {"a frame nothing explains is stray",
     Measured({Write(0, 30), Echo(5, 31, Verdict::Stray), Followed()})},
    {"an owed reply's time ends kOwedMs after its request",
     Measured({Read(0, 10), Quiet(), Read(OwedReplies::kOwedMs, 20), Listen(OwedReplies::kOwedMs + 1000),
               Reply(OwedReplies::kOwedMs + 12, Verdict::Take)})},
};

}  // namespace

TEST(OwedRepliesTest, EachHistoryGetsItsDecisions) {
  for (const History& h : kHistories) Replay(h);
}
