// On a line with real character times a reply cannot begin before the
// request has crossed the line and the unit's turnaround has passed: bytes
// that come sooner are an earlier request's late reply, never this one's value.
#include <gtest/gtest.h>

#include <functional>

#include "support/ModbusFixture.h"

namespace {

class ReplyTimingTest : public ModbusSimTest {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    link.SetPacing(9600);
    Connect(true, false);
    sim.SetRegister(1, 10, 1010);
    sim.SetRegister(1, 20, 2020);
  }
  int RequestsFor(int reg) const {
    int n = 0;
    for (const QByteArray& r : sim.Requests()) n += static_cast<uint8_t>(r[3]) == reg ? 1 : 0;
    return n;
  }
  // A background read of register 10 gets no reply in its one attempt; its
  // reply comes `lateMs` late and begins `intoRequestMs` after the first
  // character of the next request (register 20), whose own reply follows it.
  // That read still gets register 20's value, asked `requests` times.
  void LateReplyBeginsDuringTheNextRequest(int lateMs, int intoRequestMs, int requests) {
    // The request's 8 characters, 3.5 of turnaround, the first reply character.
    constexpr double kFirstByteMs = 12.5 * SimSerialLink::kCharacterMs9600;
    sim.ClearRequests();
    sim.QueueFault({InstrumentSim::FaultKind::LateReply, lateMs});
    const qint64 sentMs = clock.PeekMs();
    CCommsManager::ValueArray value{0};
    {
      CCommsManager::Background pass(comms);
      EXPECT_FALSE(comms.ReadRegisters(1, 10, 1, value));
    }
    clock.Advance(sentMs + lateMs + static_cast<qint64>(kFirstByteMs) - intoRequestMs - clock.PeekMs());
    ASSERT_TRUE(comms.ReadRegisters(1, 20, 1, value));
    EXPECT_EQ(value[0], QVariant(2020));
    EXPECT_EQ(RequestsFor(20), requests);
    clock.Advance(10000);
    // The next case on a line that has measured no late reply.
    comms.ClosePort();
    Connect(true, false);
  }
};

}  // namespace

// A background read of register 10 gets no reply in its one attempt; the
// reply comes 3 s late, long after the read gave it up, and begins while the
// next request (register 20) is going out, `intoRequestMs` after its first
// character (the request takes 9.2 ms). The next request's own reply follows
// it on the line: the late one counts off what was owed, and the next
// request takes its own at once.
TEST_F(ReplyTimingTest, ALateReplyThatBeginsWhileTheNextRequestGoesOutIsNotItsValue) {
  for (const int intoRequestMs : {1, 4, 8}) {
    SCOPED_TRACE(intoRequestMs);
    LateReplyBeginsDuringTheNextRequest(3000, intoRequestMs, 1);
  }
}

// The unit's own reply at the earliest moment the line allows is taken at
// the first attempt, for short and long requests and replies.
TEST_F(ReplyTimingTest, AReplyAtTheEarliestMomentTheLineAllowsIsTaken) {
  CCommsManager::ValueArray values;
  for (int i = 0; i < CCommsManager::kMaxValuesPerRequest; ++i) values.append(i);
  const struct {
    const char* name;
    bool write;
    int16_t n;
  } cases[] = {
      {"read of one value", false, 1},
      {"read of the most values a request holds", false, CCommsManager::kMaxValuesPerRequest},
      {"write of ten values", true, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ClearRequests();
    EXPECT_TRUE(c.write ? comms.WriteRegisters(1, 100, c.n, values) : comms.ReadRegisters(1, 100, c.n, values));
    EXPECT_EQ(sim.RequestCount(), 1);
  }
}

// A unit at the edge of what a good one can do: characters of 10 bits (one
// stop bit) from a clock 3 % fast, its reply begun on the request's last
// stop bit. Every reply is taken at the first attempt, short and long, at
// whatever point of the clock's millisecond the request goes out.
TEST_F(ReplyTimingTest, AFastUnitThatAnswersAtOnceIsAlwaysTaken) {
  link.SetUnitTiming(SimSerialLink::kFastUnitCharacterUs, SimSerialLink::kFastUnitStartUs);
  CCommsManager::ValueArray values(CCommsManager::kMaxValuesPerRequest, 0);
  for (const int16_t n : {1, 30, 62}) {
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(testing::Message() << n << " registers, read " << i);
      sim.ClearRequests();
      ASSERT_TRUE(comms.ReadRegisters(1, 10, n, values));
      EXPECT_EQ(values[0], QVariant(1010));
      EXPECT_EQ(sim.RequestCount(), 1);
      // On to another point of the millisecond.
      link.SetUnitTiming(SimSerialLink::kFastUnitCharacterUs + (i % 2), SimSerialLink::kFastUnitStartUs);
    }
  }
  EXPECT_EQ(gModbusErrorCount, 0);
}

// No reply is owed (the late one comes after its time is over), so only
// its timing tells it apart: it begins while the next request is going out.
// So it does while the windows take 30 ms to paint between two looks at the
// line: the reply is judged by its first bytes, when they were first seen.
// The request is asked again.
TEST_F(ReplyTimingTest, AReplyThatBeganWhileTheRequestWentOutIsRefusedByItsTimingAlone) {
  for (const bool slowPaint : {false, true}) {
    comms.SetReplyWaitHook(slowPaint ? std::function<void()>([this] { clock.Advance(30); }) : nullptr);
    for (const int intoRequestMs : {1, 4}) {
      SCOPED_TRACE(testing::Message() << (slowPaint ? "slow paint, " : "") << intoRequestMs << " ms in");
      LateReplyBeginsDuringTheNextRequest(OwedReplies::kOwedMs + 2000, intoRequestMs, 2);
    }
  }
  comms.SetReplyWaitHook(nullptr);
}
