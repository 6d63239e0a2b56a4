// A request's first attempt gets no reply within its second, the retry is
// answered at once, and the first attempt's reply comes seconds later, while
// other requests go out. Until it has come, or its time is over, reads of
// its length are asked in another: a few bytes a read, and a clean line
// pays nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/ModbusFixture.h"

namespace {

using FaultKind = InstrumentSim::FaultKind;

// Paced at 9600 baud; a late reply holds nobody up and comes on its own
// once the line is free, as from a unit that answers the retry first.
class OwedReplyTest : public ModbusSimTest {
 protected:
  void SetUpLine(bool pseudoTerminal, bool registers32) {
    link.SetPacing(9600);
    link.pseudoTerminal = pseudoTerminal;
    link.lateRepliesAside = true;
    Connect(registers32, false);
    for (int reg = 10; reg < 200; ++reg) sim.SetRegister(1, reg, 1000 + reg);
    link.afterSend = [this] { sentAt.push_back(clock.PeekMs()); };
    QVariant value;
    cleanMs = ReadTimed(30, value);
    sentAt.clear();
    sim.ClearRequests();
  }
  void TearDown() override {
    link.afterSend = nullptr;
    ModbusSimTest::TearDown();
  }
  // Reads `n` values from `reg`; the clock's time it took, and the first value.
  qint64 ReadTimed(int reg, QVariant& value, int16_t n = 1) {
    CCommsManager::ValueArray values(n, 0);
    const qint64 start = clock.PeekMs();
    EXPECT_TRUE(comms.ReadRegisters(1, static_cast<int16_t>(reg), n, values)) << reg;
    value = values[0];
    return clock.PeekMs() - start;
  }
  int RequestsFor(int reg) const {
    int n = 0;
    for (const QByteArray& r : sim.Requests()) n += static_cast<uint8_t>(r[3]) == reg ? 1 : 0;
    return n;
  }
  // The line stays idle until `ms` (monotonic).
  void IdleUntil(qint64 ms) {
    ASSERT_GE(ms, clock.PeekMs());
    clock.Advance(ms - clock.PeekMs());
  }
  // When the reply to the `attempt`th request sent, `lateMs` late, begins.
  qint64 LateReplyBegins(size_t attempt, int lateMs) const {
    // A read's request takes 8 characters and the unit waits 3.5 more.
    return sentAt.at(attempt) + lateMs + static_cast<qint64>(11.5 * SimSerialLink::kCharacterMs9600);
  }

  std::vector<qint64> sentAt;  // the clock as each request went out
  qint64 cleanMs = 0;          // a read of one value on a clean line
};

class LateFirstReplyTest : public OwedReplyTest,
                           public ::testing::WithParamInterface<std::tuple<bool, bool, int, int>> {};

}  // namespace

// The late reply begins `landsMs` after a later read's request went out (0:
// right after it), on a pseudo-terminal and on a serial port, from a unit of
// 32-bit registers and one of 16-bit words: the later read gets its own
// value, and once the late reply has come the line costs nothing more.
TEST_P(LateFirstReplyTest, ALaterRequestNeverTakesIt) {
  const auto [pseudoTerminal, registers32, lateMs, landsMs] = GetParam();
  SetUpLine(pseudoTerminal, registers32);
  sim.QueueFault({FaultKind::LateReply, lateMs});
  QVariant value;
  ReadTimed(10, value);
  EXPECT_EQ(value, QVariant(1010));
  ASSERT_EQ(RequestsFor(10), 2) << "answered on the retry";

  IdleUntil(LateReplyBegins(0, lateMs) - landsMs);
  ReadTimed(20, value);
  EXPECT_EQ(value, QVariant(1020));
  EXPECT_LE(ReadTimed(21, value), cleanMs + 1) << "the owed reply came";
  EXPECT_EQ(value, QVariant(1021));
  EXPECT_EQ(gModbusErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, LateFirstReplyTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(),
                                            ::testing::Values(2000, 2500, 3000, 3500, 4000, 5000),
                                            ::testing::Values(0, 2, 5)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Pty" : "SerialPort") +
                                  (std::get<1>(info.param) ? "_Registers32_" : "_Words16_") +
                                  std::to_string(std::get<2>(info.param)) + "msLate_" +
                                  std::to_string(std::get<3>(info.param)) + "msIn";
                         });

// Every attempt that heard nothing owes its reply for its own time: here an
// earlier attempt's reply never comes and a later one's comes 4.5 to 5 s
// after that attempt, when the first one's time is over; in a read answered
// on its third attempt, and in one that got no reply at all.
TEST_F(OwedReplyTest, EachSilentAttemptOwesItsReplyFromItsOwnRequest) {
  SetUpLine(true, true);
  const struct {
    const char* name;
    size_t lateAttempt;  // 0-based
    bool answered;
  } cases[] = {{"answered on the third attempt", 1, true}, {"never answered", 2, false}};
  for (const auto& c : cases) {
    for (const int lateMs : {4500, 5000}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << lateMs << " ms late");
      sentAt.clear();
      sim.ClearRequests();
      for (size_t i = 0; i < c.lateAttempt; ++i) sim.QueueFault({FaultKind::Silence});
      sim.QueueFault({FaultKind::LateReply, lateMs});
      CCommsManager::ValueArray values{0};
      EXPECT_EQ(comms.ReadRegisters(1, 10, 1, values), c.answered);
      ASSERT_EQ(RequestsFor(10), 3);
      sim.ClearFaults();
      IdleUntil(LateReplyBegins(c.lateAttempt, lateMs) - 1);
      QVariant value;
      ReadTimed(20, value);
      EXPECT_EQ(value, QVariant(1020));
      clock.Advance(10000);
      // The next case on a line that has measured no late reply.
      comms.ClosePort();
      Connect(true, false);
      for (int reg = 10; reg < 200; ++reg) sim.SetRegister(1, reg, 1000 + reg);
    }
  }
}

// An owed reply's time ends OwedReplies::kOwedMs after its request,
// whatever the silence before it: a reply that never comes costs nothing
// after that, and one that came and was dropped costs nothing from then on.
TEST_F(OwedReplyTest, AnOwedReplyCostsNothingOnceItCameOrItsTimeIsOver) {
  SetUpLine(true, true);
  QVariant value;
  EXPECT_LE(ReadTimed(31, value), cleanMs + 1) << "a clean line";

  // The first attempt's reply never comes: the reads after it ask for a
  // register more, so that their replies cannot be the owed one; that costs
  // their four bytes more (4.6 ms at 9600 baud) and no look. Once the owed
  // reply's time is over nothing is owed.
  sentAt.clear();
  sim.QueueFault({FaultKind::Silence});
  ReadTimed(10, value);
  ASSERT_EQ(RequestsFor(10), 2);
  for (int reg = 11; reg <= 12; ++reg) {
    EXPECT_LE(ReadTimed(reg, value), cleanMs + 6) << reg;
    EXPECT_EQ(value, QVariant(1000 + reg));
    EXPECT_EQ(static_cast<uint8_t>(sim.Requests().back()[5]), 2) << "two registers asked";
  }
  // The retry's reply settled one of the two attempts; the other is owed
  // until 20 s after the later of them.
  IdleUntil(sentAt.at(1) + OwedReplies::kOwedMs);
  EXPECT_LE(ReadTimed(12, value), cleanMs + 1) << "the owed reply's time is over";
  EXPECT_EQ(value, QVariant(1012));
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests().back()[5]), 1);

  // It comes 2.5 s late, between two reads, and the next read drops it.
  sentAt.clear();
  sim.QueueFault({FaultKind::LateReply, 2500});
  ReadTimed(13, value);
  IdleUntil(LateReplyBegins(0, 2500) + 50);
  ReadTimed(14, value);
  EXPECT_EQ(value, QVariant(1014));
  EXPECT_LE(ReadTimed(15, value), cleanMs + 1) << "the owed reply came";
  EXPECT_EQ(value, QVariant(1015));
}

// While a reply is owed, a read asks for a register more; where the unit
// refuses that shape (exception 02, at any attempt), the registers asked
// beside are not asked beside again and the read is asked in another shape:
// its value, no error, and the register is not taken for one the unit lacks.
// The unit has answered, so a read that then goes unanswered makes it no
// silent unit.
TEST_F(OwedReplyTest, AReadWhoseNeighbourTheUnitLacksIsAskedInAnotherShape) {
  SetUpLine(true, true);
  sim.SetSupported(1, 21, false);
  using Fault = InstrumentSim::Fault;
  const struct {
    const char* name;
    std::vector<Fault> faults;  // of the requests after the lost one
    bool read;
    std::vector<std::pair<int, int>> asked;  // first register and quantity of the requests for register 20
  } cases[] = {
      {"refused at once", {}, true, {{20, 2}, {19, 2}}},
      // The first attempt's reply is owed too: another length.
      {"refused at the second attempt", {{FaultKind::Silence}}, true, {{20, 2}, {20, 2}, {18, 3}}},
      // 19, never answered, is then read once without 20 (its silence may be 19's).
      {"the other shape unanswered",
       {{FaultKind::None}, {FaultKind::Silence}, {FaultKind::Silence}, {FaultKind::Silence}},
       false,
       {{20, 2}, {19, 2}, {19, 2}, {19, 2}, {17, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Advance(OwedReplies::kOwedMs);  // each case from a line that owes nothing
    comms.ClosePort();  // and has learnt nothing of the unit's registers
    Connect(true, true);
    gModbusErrorCount = 0;
    sim.QueueFault({FaultKind::Silence});
    QVariant value;
    ReadTimed(10, value);
    sim.ClearRequests();
    for (const Fault& f : c.faults) sim.QueueFault(f);
    CCommsManager::ValueArray values{0};
    EXPECT_EQ(comms.ReadRegisters(1, 20, 1, values), c.read);
    if (c.read) {
      EXPECT_EQ(values[0], QVariant(1020));
    }
    std::vector<std::pair<int, int>> asked;
    for (const QByteArray& r : sim.Requests()) asked.emplace_back(static_cast<uint8_t>(r[3]), static_cast<uint8_t>(r[5]));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(gModbusErrorCount, c.read ? 0 : 1);
    EXPECT_TRUE(comms.IsAnswering(1));
  }
}

// Where the unit type's map is known, a read asked in another length goes
// over registers the type has: one request, no refusal to ask again after.
TEST_F(OwedReplyTest, AReadAskedInAnotherLengthGoesOverRegistersTheUnitTypeHas) {
  SetUpLine(true, true);
  std::vector<bool> map(CCommsManager::kMaxValuesPerRequest * 8, true);
  map[21] = false;
  comms.InitRegisterPool(static_cast<int16_t>(map.size()), map, std::vector<uint8_t>(map.size(), 0));
  sim.SetSupported(1, 21, false);
  sim.QueueFault({FaultKind::Silence});
  QVariant value;
  ReadTimed(10, value);
  sim.ClearRequests();
  ReadTimed(20, value);
  EXPECT_EQ(value, QVariant(1020));
  ASSERT_EQ(sim.Requests().size(), 1u);
  // The lost read was asked with its neighbour (two registers): three, the
  // run before it, not the register it lacks.
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests()[0][3]), 18) << "the run before it, not the register it lacks";
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests()[0][5]), 3);
}

// An exception 02 that an earlier read of registers the unit was never heard
// to have may have sent is no refusal of the read in flight: that read
// listens on and takes its own values.
TEST_F(OwedReplyTest, AnotherReadsHeldRefusalIsNotTakenForThisOnes) {
  SetUpLine(true, true);
  sim.SetSupported(1, 150, false);
  // The refusals to every attempt of the read of 150 are held 4 s.
  for (int attempt = 0; attempt < CCommsManager::kAttempts; ++attempt) sim.QueueLateReply(150, 4000);
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(comms.ReadRegisters(1, 150, 1, values));
  // The first held refusal comes just after the next read's request.
  IdleUntil(LateReplyBegins(0, 4000) - 5);
  QVariant value;
  ReadTimed(20, value);
  EXPECT_EQ(value, QVariant(1020));
}

// A long reply still coming when the next request is due (a background
// pass's single attempt gave up on it): the line is let fall quiet first,
// then what came is dropped, and the request is asked once.
TEST_F(OwedReplyTest, BytesWaitingBeforeARequestAreDroppedOnceTheLineFallsQuiet) {
  SetUpLine(false, true);
  sim.QueueFault({FaultKind::LateReply, 2500});
  CCommsManager::ValueArray values(CCommsManager::kMaxValuesPerRequest, 0);
  {
    CCommsManager::Background pass(comms);
    EXPECT_FALSE(comms.ReadRegisters(1, 100, CCommsManager::kMaxValuesPerRequest, values));
  }
  // 50 ms into the late reply's 290 ms.
  IdleUntil(LateReplyBegins(0, 2500) + 50);
  QVariant value;
  ReadTimed(20, value);
  EXPECT_EQ(value, QVariant(1020));
  EXPECT_EQ(RequestsFor(20), 1);
}

// A unit that answers one request at a time, every reply seconds late: a
// read's first attempts go unanswered, a retry takes the first one's reply,
// and the replies still owed come one after another. The next read waits
// for them, each as late as the first one came, so each read gets its own value.
TEST_F(OwedReplyTest, AUnitWhoseEveryReplyIsLateGivesEachReadItsOwnValue) {
  SetUpLine(true, true);
  link.lateRepliesAside = false;
  for (const int lateMs : {1200, 2200}) {
    SCOPED_TRACE(lateMs);
    for (int reg = 10; reg <= 12; ++reg) sim.SetReplyDelay(reg, lateMs);
    for (int reg = 10; reg <= 12; ++reg) {
      QVariant value;
      ReadTimed(reg, value);
      EXPECT_EQ(value, QVariant(1000 + reg));
    }
    for (int reg = 10; reg <= 12; ++reg) sim.SetReplyDelay(reg, 0);
    clock.Advance(10000);
  }
  EXPECT_EQ(gModbusErrorCount, 0);
}
