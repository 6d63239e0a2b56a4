#include <gtest/gtest.h>

#include "support/ModbusFixture.h"

using Fault = InstrumentSim::FaultKind;

namespace {
class ModbusPoolTest : public ModbusSimTest {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    Connect(true, false);
    for (int r = 0; r < 512; ++r) sim.SetRegister(1, r, 1000 + r);
    sim.ClearRequests();
  }
  // A pool of 512 registers, all supported and integers unless changed.
  void MakePool() { ASSERT_TRUE(comms.InitRegisterPool(512, valid, types)); }
  void Add(const std::vector<int16_t>& regs) {
    for (int16_t r : regs) ASSERT_TRUE(comms.AddRegisterToPool(r));
  }
  // The (first register, quantity) of each recorded read.
  std::vector<std::pair<int, int>> Reads() const {
    std::vector<std::pair<int, int>> out;
    for (const QByteArray& q : sim.Requests())
      out.emplace_back((uint8_t(q[2]) << 8) | uint8_t(q[3]), (uint8_t(q[4]) << 8) | uint8_t(q[5]));
    return out;
  }
  using Runs = std::vector<std::pair<int, int>>;

  std::vector<bool> valid = std::vector<bool>(512, true);
  std::vector<uint8_t> types = std::vector<uint8_t>(512, 0);
};
}  // namespace

TEST_F(ModbusPoolTest, RunsFollowReferencesSupportAndTexts) {
  struct Case {
    const char* name;
    std::vector<int16_t> refs;
    std::vector<int16_t> unsupported;
    std::vector<std::pair<int16_t, uint8_t>> dataTypes;
    Runs runs;
  };
  const Case cases[] = {
      {"gapsReadAlong", {257, 258, 260}, {}, {}, {{257, 4}}},
      // A register alone in its run is asked with a neighbour the unit has
      // (the one after it first): the one-register length is kept for
      // registers between two the unit lacks.
      {"hundredRegistersAtMost", {10, 150}, {}, {}, {{10, 2}, {150, 2}}},
      {"unsupportedBreaksARun", {20, 22}, {21}, {}, {{19, 2}, {22, 2}}},
      {"threeRegisterText", {30, 31}, {}, {{31, 3}}, {{30, 4}}},
      {"unsupportedReferenceSkipped", {40, 41, 45}, {41}, {}, {{39, 2}, {45, 2}}},
      {"aloneBetweenUnsupported", {50}, {49, 51}, {}, {{50, 1}}},
      {"textAtTheEndStaysInThePool", {509}, {}, {{509, 6}}, {{509, 3}}},
      // The run 0..99 is longer than one reply carries: two requests.
      {"longRunSplit", {0, 99}, {}, {}, {{0, 62}, {62, 38}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    valid.assign(512, true);
    types.assign(512, 0);
    for (int16_t r : c.unsupported) valid[r] = false;
    for (auto [r, t] : c.dataTypes) types[r] = t;
    MakePool();
    Add(c.refs);
    sim.ClearRequests();
    EXPECT_TRUE(comms.ReadRegisterPool());
    EXPECT_EQ(Reads(), c.runs);
    for (int16_t r : c.refs) {
      if (valid[static_cast<size_t>(r)]) {
        EXPECT_EQ(comms.PooledValue(r), QVariant(1000 + r)) << r;
      }
    }
  }
}

// A refresh that gives way (to the user's held input) stops before its next
// request, also inside a run longer than one request, and the next call
// goes on from the pooled registers it had not read; the refresh's time is
// its beginning's.
TEST_F(ModbusPoolTest, ARefreshThatGivesWayGoesOnWhereItStopped) {
  MakePool();
  Add({0, 99, 300});
  int asked = 0;
  bool yield = false;
  const auto giveWay = [&] {
    ++asked;
    return yield;
  };
  ASSERT_TRUE(comms.ReadRegisterPool(giveWay));
  EXPECT_EQ(asked, 3) << "asked before each request";
  const double began = comms.PoolReadAt();
  sim.SetRegister(1, 0, 7);
  sim.SetRegister(1, 99, 8);
  sim.ClearRequests();
  // Gives way after the first request of the 0..99 run.
  asked = 0;
  const auto afterFirst = [&] { return ++asked > 1; };
  clock.Advance(5000);
  EXPECT_TRUE(comms.ReadRegisterPool(afterFirst));
  EXPECT_TRUE(comms.PoolRefreshUnfinished());
  EXPECT_EQ(Reads(), (Runs{{0, 62}}));
  EXPECT_EQ(comms.PooledValue(0), QVariant(7)) << "what it read is the pool's";
  EXPECT_EQ(comms.PooledValue(99), QVariant(1099));
  EXPECT_GT(comms.PoolReadAt(), began);
  const double refreshBegan = comms.PoolReadAt();
  sim.ClearRequests();
  clock.Advance(5000);
  EXPECT_TRUE(comms.ReadRegisterPool(giveWay));
  EXPECT_FALSE(comms.PoolRefreshUnfinished());
  EXPECT_EQ(Reads(), (Runs{{99, 2}, {300, 2}}));
  EXPECT_EQ(comms.PooledValue(99), QVariant(8));
  EXPECT_EQ(comms.PoolReadAt(), refreshBegan);
  // A new pool starts afresh.
  asked = 0;
  EXPECT_TRUE(comms.ReadRegisterPool(afterFirst));
  EXPECT_TRUE(comms.PoolRefreshUnfinished());
  MakePool();
  EXPECT_FALSE(comms.PoolRefreshUnfinished());
}

TEST_F(ModbusPoolTest, PooledReadsAreAnsweredFromTheCache) {
  types[5] = 1;
  MakePool();
  EXPECT_EQ(comms.PooledValue(5).metaType(), QMetaType::fromType<float>());
  Add({5, 6});
  CCommsManager::ValueArray read{-1, -1};
  // Before the first refresh the pool holds nothing of the unit's: never
  // the new pool's zeros, but the unit's own values.
  comms.ClosePort();
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 2, read));
  EXPECT_EQ(read, (CCommsManager::ValueArray{-1, -1}));
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 2, read));
  EXPECT_EQ(read, (CCommsManager::ValueArray{1005, 1006}));
  EXPECT_EQ(sim.RequestCount(), 1);
  read = {-1, -1};
  ASSERT_TRUE(comms.ReadRegisterPool());
  EXPECT_TRUE(comms.PoolReadValid());
  sim.ClearRequests();
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 2, read));
  EXPECT_EQ(read, (CCommsManager::ValueArray{1005, 1006}));
  EXPECT_EQ(sim.RequestCount(), 0);
  // Not all pooled, or read directly: from the device.
  CCommsManager::ValueArray three{0, 0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 3, three));
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 2, read, true));
  EXPECT_EQ(sim.RequestCount(), 2);
}

TEST_F(ModbusPoolTest, FailedRefreshHandsOutNoValueAndIsLoggedOnce) {
  MakePool();
  Add({5, 300});
  ASSERT_TRUE(comms.ReadRegisterPool());
  sim.SetRegister(1, 5, 1);
  sim.SetRegister(1, 300, 2);
  sim.ClearRequests();
  // A unit quiet for a while: its read is not asked again in another shape.
  clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
  sim.QueueFault({Fault::Silence}, 3);
  EXPECT_FALSE(comms.ReadRegisterPool());
  EXPECT_FALSE(comms.PoolReadValid());
  EXPECT_EQ(sim.RequestCount(), 3);  // the run after the failed one is not tried
  EXPECT_EQ(comms.PooledValue(5), QVariant(1005));
  EXPECT_EQ(comms.PooledValue(300), QVariant(1300));
  EXPECT_EQ(Log(), "Error reading registers 5 to 5 (inclusive).\r\n");
  // A pass's pooled read fails as the refresh did, without a transaction or
  // a second log line: the old value is not the unit's now.
  CCommsManager::ValueArray read{-1};
  {
    const CCommsManager::Background pass(comms);
    EXPECT_FALSE(comms.ReadRegisters(1, 300, 1, read));
  }
  EXPECT_EQ(read[0], QVariant(-1));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::NoReply);
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(Log(), "Error reading registers 5 to 5 (inclusive).\r\n");
  // The user's own read (a dump's line) asks the unit for it.
  ASSERT_TRUE(comms.ReadRegisters(1, 300, 1, read));
  EXPECT_EQ(read[0], QVariant(2));
  EXPECT_EQ(sim.RequestCount(), 4);
  // The next refresh that reads the unit hands its values out again.
  ASSERT_TRUE(comms.ReadRegisterPool());
  sim.ClearRequests();
  {
    const CCommsManager::Background pass(comms);
    ASSERT_TRUE(comms.ReadRegisters(1, 300, 1, read));
  }
  EXPECT_EQ(read[0], QVariant(2));
  EXPECT_EQ(sim.RequestCount(), 0);
}

// A register that joins the pool (again) holds nothing of the unit's until a
// refresh reads it: it is read from the unit, never shown as the pool's zero
// or as what it held when it left.
TEST_F(ModbusPoolTest, ARegisterThatJoinsThePoolIsReadFromTheUnitUntilARefreshReadsIt) {
  MakePool();
  Add({5});
  ASSERT_TRUE(comms.ReadRegisterPool());
  ASSERT_TRUE(comms.RemoveRegisterFromPool(5));
  clock.Advance(1000);  // the next refresh's time: what was read beside 5 is not 6's now
  sim.SetRegister(1, 5, 7);
  sim.SetRegister(1, 6, 8);
  Add({5, 6});
  sim.ClearRequests();
  CCommsManager::ValueArray read{-1};
  // From the last: a read of 5 would bring 6 along.
  for (int16_t r : {6, 5}) {
    ASSERT_TRUE(comms.ReadRegisters(1, r, 1, read));
    EXPECT_EQ(read[0], QVariant(r + 2)) << r;
  }
  EXPECT_EQ(sim.RequestCount(), 2);
  ASSERT_TRUE(comms.ReadRegisterPool());
  sim.ClearRequests();
  ASSERT_TRUE(comms.ReadRegisters(1, 6, 1, read));
  EXPECT_EQ(sim.RequestCount(), 0) << "answered from the pool once a refresh read it";
}

TEST_F(ModbusPoolTest, ReferenceCounting) {
  EXPECT_FALSE(comms.AddRegisterToPool(5));  // no pool before a connection
  EXPECT_FALSE(comms.PoolReadValid());
  EXPECT_FALSE(comms.InitRegisterPool(0, valid, types));
  MakePool();
  EXPECT_FALSE(comms.AddRegisterToPool(600));
  EXPECT_FALSE(comms.AddRegisterToPool(-1));
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(comms.AddRegisterToPool(5));
  EXPECT_FALSE(comms.AddRegisterToPool(5));
  EXPECT_EQ(comms.PoolRefCount(5), 255);
  EXPECT_TRUE(comms.RemoveRegisterFromPool(5));
  EXPECT_EQ(comms.PoolRefCount(5), 254);
  EXPECT_FALSE(comms.RemoveRegisterFromPool(6));
  // A new connection drops every reference.
  MakePool();
  EXPECT_FALSE(comms.RemoveRegisterFromPool(5));
}

TEST_F(ModbusPoolTest, RefreshWithoutReferencesSendsNothing) {
  MakePool();
  EXPECT_TRUE(comms.ReadRegisterPool());
  EXPECT_TRUE(comms.PoolReadValid());
  EXPECT_EQ(sim.RequestCount(), 0);
}
