// A unit that stops answering: background passes leave it alone but for a
// slow probe whose reply nobody waits for, the user's commands keep their
// three attempts, a write kept for the unit goes first when it answers again.
#include <gtest/gtest.h>

#include "support/ModbusFixture.h"

namespace {

using SilenceFault = InstrumentSim::FaultKind;

class ModbusSilenceTest : public ModbusSimTest {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    comms.SetSilenceObserver([this](uint8_t slave, bool answering) { events.push_back({slave, answering}); });
    comms.SetNoReplyObserver([this](uint8_t slave) { noReplies.push_back(slave); });
    Connect(true, false);
    sim.SetRegister(1, 30, 111);
  }

  // Goes silent for good until Return().
  void Vanish() { sim.QueueFault({SilenceFault::Silence}, 10000); }
  void Return() { sim.ClearFaults(); }

  bool BackgroundRead(CCommsManager::ValueArray& values) {
    CCommsManager::Background background(comms);
    return comms.ReadRegisters(1, 30, 1, values);
  }

  std::vector<std::pair<uint8_t, bool>> events;
  std::vector<uint8_t> noReplies;
};

TEST_F(ModbusSilenceTest, ABackgroundPassStopsAfterOneSilentAttemptThenLeavesTheUnitAlone) {
  Vanish();
  CCommsManager::ValueArray values{0};
  const qint64 before = clock.MonotonicMs();
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(clock.MonotonicMs() - before, CCommsManager::kReplyWaitMs);
  EXPECT_FALSE(comms.IsAnswering(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}}));
  EXPECT_TRUE(noReplies.empty()) << "a background pass opens no error window";

  // Until the probe is due nothing goes on the line and no time passes.
  for (int i = 0; i < 4; ++i) {
    clock.Advance(1000);
    const qint64 t = clock.MonotonicMs();
    EXPECT_FALSE(BackgroundRead(values));
    EXPECT_EQ(clock.MonotonicMs(), t);
  }
  EXPECT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(gModbusErrorCount, 1);

  // Then one probe of register 47, not waited for.
  clock.Advance(1000);
  const qint64 t = clock.MonotonicMs();
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(clock.MonotonicMs(), t);
  ASSERT_EQ(sim.RequestCount(), 2);
  EXPECT_EQ(sim.Requests()[1], Frame("01 03 00 2F 00 01"));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(ModbusSilenceTest, AUnitThatComesBackIsSeenByTheProbeAndReadAgain) {
  Vanish();
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(BackgroundRead(values));
  Return();
  clock.Advance(CCommsManager::kProbePaceMs);
  EXPECT_FALSE(BackgroundRead(values));  // sends the probe
  // The next pass finds the probe's reply and reads.
  ASSERT_TRUE(BackgroundRead(values));
  EXPECT_EQ(values[0], QVariant(111));
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}, {1, true}}));
}

// A reply that came garbled, cut short, refused or from another unit: the
// pass gives up on that read after its one attempt (the next pass reads it
// again), the unit still counts as answering; the user's command tries three times.
TEST_F(ModbusSilenceTest, ABackgroundPassGivesUpAfterOneFailedAttemptOfAnyKind) {
  const SilenceFault faults[] = {SilenceFault::BadCrc, SilenceFault::Truncated, SilenceFault::NoiseBefore,
                                 SilenceFault::OtherAddress, SilenceFault::WrongFunction, SilenceFault::Exception};
  for (const SilenceFault fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    sim.QueueFault({fault}, 1 + CCommsManager::kAttempts);
    sim.ClearRequests();
    CCommsManager::ValueArray values{0};
    EXPECT_FALSE(BackgroundRead(values));
    EXPECT_EQ(sim.RequestCount(), 1);
    EXPECT_TRUE(comms.IsAnswering(1));
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
    EXPECT_EQ(sim.RequestCount(), 1 + CCommsManager::kAttempts);
    sim.ClearFaults();
    ASSERT_TRUE(BackgroundRead(values));
    EXPECT_EQ(values[0], QVariant(111));
  }
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(noReplies.empty());
}

TEST_F(ModbusSilenceTest, TheUsersCommandKeepsItsThreeAttemptsAndItsReplyEndsTheSilence) {
  Vanish();
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(BackgroundRead(values));
  sim.ClearRequests();
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(noReplies, std::vector<uint8_t>{1});

  Return();
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_TRUE(comms.IsAnswering(1));
  // A command inside a background pass is the user's all the same.
  Vanish();
  EXPECT_FALSE(BackgroundRead(values));
  sim.ClearRequests();
  {
    CCommsManager::Background background(comms);
    CCommsManager::Foreground foreground(comms);
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  }
  EXPECT_EQ(sim.RequestCount(), 3);
}

TEST_F(ModbusSilenceTest, WhenTheUserActsTheSilentUnitIsProbedAtOnce) {
  Vanish();
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(BackgroundRead(values));
  comms.UserActed();
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(sim.RequestCount(), 2);
}

TEST_F(ModbusSilenceTest, ARequestAfterAProbeWaitsOutTheProbesReplyTimeAndTakesItsReply) {
  Vanish();
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(BackgroundRead(values));
  comms.UserActed();
  // The unit is back, slow: the probe's reply comes after 600 ms.
  Return();
  sim.QueueFault({SilenceFault::LateReply, 600});
  EXPECT_FALSE(BackgroundRead(values));
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(values[0], QVariant(111)) << "the probe's reply is not taken for the read's";
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_EQ(sim.RequestCount(), 3);
}

TEST_F(ModbusSilenceTest, NoTransactionStartsWhileAReplyIsAwaited) {
  bool nestedResult = true;
  int nested = 0;
  comms.SetReplyWaitHook([&] {
    if (nested++ > 0) return;
    CCommsManager::ValueArray inner{0};
    nestedResult = comms.ReadRegisters(1, 31, 1, inner);
  });
  sim.QueueFault({SilenceFault::LateReply, 300});
  CCommsManager::ValueArray values{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(values[0], QVariant(111));
  EXPECT_FALSE(nestedResult);
  EXPECT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(ModbusSilenceTest, AKeptWriteGoesFirstWhenTheUnitAnswersAgain) {
  std::vector<bool> results;
  bool sameUnit = true;
  CCommsManager::WriteBack restore;
  restore.slave = 1;
  restore.reg = 9;
  restore.values = {int32_t{5}};
  restore.stillThatUnit = [&] { return sameUnit; };
  restore.done = [&](bool ok) { results.push_back(ok); };
  Vanish();
  comms.KeepWritingBack(restore);
  CCommsManager::ValueArray value{7};
  // Lost again on the next write: the kept one was tried first, the rest waits.
  EXPECT_FALSE(comms.WriteRegisters(1, 20, 1, value));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(comms.WriteBackPending(1));

  Return();
  sim.ClearRequests();
  ASSERT_TRUE(comms.WriteRegisters(1, 20, 1, value));
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_EQ(sim.Register(1, 9), 5);
  EXPECT_EQ(sim.Register(1, 20), 7);
  ASSERT_EQ(sim.RequestCount(), 2);
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests()[0][3]), 9) << "register 9 before anything else";
  EXPECT_FALSE(comms.WriteBackPending(1));

  // A read that the unit answers also brings it; another unit's never goes.
  comms.KeepWritingBack(restore);
  sim.SetRegister(1, 9, 0);
  sameUnit = false;
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, read));
  EXPECT_EQ(sim.Register(1, 9), 0);
  EXPECT_FALSE(comms.WriteBackPending(1));
  sameUnit = true;
  comms.KeepWritingBack(restore);
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, read));
  EXPECT_EQ(sim.Register(1, 9), 5);
}

TEST_F(ModbusSilenceTest, AnOpeningOfThePortForgetsTheSilenceAndTheKeptWrites) {
  Vanish();
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(BackgroundRead(values));
  comms.KeepWritingBack({.slave = 1, .reg = 9, .values = {int32_t{5}}, .stillThatUnit = {}, .done = {}});
  comms.ClosePort();
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_FALSE(comms.WriteBackPending(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}, {1, true}}));
}

}  // namespace
