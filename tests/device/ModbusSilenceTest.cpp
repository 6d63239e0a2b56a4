// A unit that stops answering: once whole background passes went unanswered,
// the passes leave it alone but for a slow probe whose reply nobody waits
// for, the user's commands keep their three attempts, a write kept for the
// unit goes first when it answers again.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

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
  // The unit vanishes and the passes that find it so make it a silent unit.
  // (It answered the passes' register before: a register that never
  // answered may be its own silence, not the unit's.)
  void GoSilent() {
    CCommsManager::ValueArray values{0};
    EXPECT_TRUE(BackgroundRead(values));
    Vanish();
    for (int pass = 0; pass < CCommsManager::kSilentPasses; ++pass) EXPECT_FALSE(BackgroundRead(values));
    ASSERT_FALSE(comms.IsAnswering(1));
  }

  // A silent unit comes back; the next pass's probe of it is answered 1.5 s late.
  void SendLateProbe() {
    link.SetPacing(9600);
    GoSilent();
    clock.Advance(OwedReplies::kOwedMs);  // what the passes owe is over
    Return();
    sim.ClearRequests();
    sim.QueueFault({SilenceFault::LateReply, 1500});
    CCommsManager::ValueArray values{0};
    EXPECT_FALSE(BackgroundRead(values));  // sends the probe
    ASSERT_EQ(sim.RequestCount(), 1);
  }

  std::vector<std::pair<uint8_t, bool>> events;
  std::vector<uint8_t> noReplies;
};

TEST_F(ModbusSilenceTest, AUnitCountsAsSilentOnlyAfterWholePassesWentUnanswered) {
  CCommsManager::ValueArray values{0};
  ASSERT_TRUE(BackgroundRead(values));  // 30 answers: its silence later is no register's own
  sim.ClearRequests();
  clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
  Vanish();
  const qint64 before = clock.MonotonicMs();
  {
    // In the pass that heard nothing from it, the unit is asked nothing more.
    CCommsManager::Background pass(comms);
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
    EXPECT_FALSE(comms.ReadRegisters(1, 31, 1, values));
  }
  EXPECT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(clock.MonotonicMs() - before, CCommsManager::kReplyWaitMs);
  EXPECT_TRUE(comms.IsAnswering(1)) << "one pass without a reply is no silent unit";
  EXPECT_TRUE(events.empty());
  // The next pass asks again; a second pass in a row without a reply makes it silent.
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(sim.RequestCount(), 2);
  EXPECT_FALSE(comms.IsAnswering(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}}));
  EXPECT_TRUE(noReplies.empty()) << "a background pass opens no error window";
}

// One register that never answers while the unit answers the others: its
// silence is its own, in the user's reads, a dump's and a background pass's
// (which reads on past it): no error window, no silent unit. A unit that
// answers nothing is named as before, after one read that may have been a
// register's (a pass's after two in a row), and answers again.
TEST_F(ModbusSilenceTest, ARegisterThatNeverAnswersIsNoSilentUnit) {
  constexpr int16_t kMute = 257;
  // First, where a pass that heard nothing of the unit would end: 256 is
  // asked beside 257, then 257 beside 258, both unanswered in a row.
  const std::vector<int16_t> run{256, kMute, 258, 259, 255};
  enum class Reads { Command, Dump, Pass };
  for (const Reads reads : {Reads::Command, Reads::Dump, Reads::Pass}) {
    for (const bool wholeUnit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "reads " << static_cast<int>(reads) << (wholeUnit ? ", the unit" : ", 257"));
      clock.Advance(OwedReplies::kOwedMs);
      comms.ForgetSilence();
      // A unit type's map: a register with neighbours is asked beside the one after it.
      ASSERT_TRUE(comms.InitRegisterPool(512, std::vector<bool>(512, true), std::vector<uint8_t>(512, 0)));
      CCommsManager::ValueArray values{0};
      ASSERT_TRUE(comms.ReadRegisters(1, 47, 1, values));
      events.clear();
      noReplies.clear();
      if (wholeUnit)
        Vanish();
      else
        sim.SetRegisterFault(kMute, {SilenceFault::Silence});
      std::vector<int16_t> read;
      sim.ClearRequests();
      int firstRound = 0;
      for (int round = 0; round < CCommsManager::kSilentPasses; ++round) {
        std::optional<CCommsManager::Background> pass;
        std::optional<CCommsManager::PatientReads> dump;
        if (reads == Reads::Pass) pass.emplace(comms);
        if (reads == Reads::Dump) dump.emplace(comms);
        for (const int16_t reg : run)
          if (comms.ReadRegisters(1, reg, 1, values, true)) read.push_back(reg);
        if (round == 0) firstRound = sim.RequestCount();
        clock.Advance(1000);
      }
      if (!wholeUnit) {
        EXPECT_TRUE(comms.IsAnswering(1));
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(noReplies.empty());
        // The registers after it are read every round.
        for (const int16_t reg : {258, 259, 255})
          EXPECT_EQ(std::ranges::count(read, reg), CCommsManager::kSilentPasses) << reg;
        EXPECT_EQ(std::ranges::count(read, kMute), 0);
      } else {
        EXPECT_FALSE(comms.IsAnswering(1));
        EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}}));
        EXPECT_EQ(noReplies.empty(), reads == Reads::Pass);
        EXPECT_TRUE(read.empty());
        // A pass asks on after a silence that may be a register's, not to its end.
        if (reads == Reads::Pass) {
          EXPECT_LT(firstRound, static_cast<int>(run.size()));
        }
        Return();
        ASSERT_TRUE(comms.ReadRegisters(1, 255, 1, values));
        EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}, {1, true}}));
      }
      sim.SetRegisterFault(kMute, {SilenceFault::None});
    }
  }
}

TEST_F(ModbusSilenceTest, APassWithAReplyBetweenUnansweredOnesKeepsTheUnitAnswering) {
  CCommsManager::ValueArray values{0};
  for (int round = 0; round < 3; ++round) {
    sim.QueueFault({SilenceFault::Silence});
    EXPECT_FALSE(BackgroundRead(values));
    ASSERT_TRUE(BackgroundRead(values));
    EXPECT_EQ(values[0], QVariant(111));
  }
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_TRUE(events.empty());
}

TEST_F(ModbusSilenceTest, ASilentUnitIsLeftAloneButForAProbeEveryFiveSeconds) {
  GoSilent();
  CCommsManager::ValueArray values{0};
  sim.ClearRequests();
  // Until the probe is due nothing goes on the line and no time passes.
  for (int i = 0; i < 4; ++i) {
    clock.Advance(1000);
    const qint64 t = clock.MonotonicMs();
    EXPECT_FALSE(BackgroundRead(values));
    EXPECT_EQ(clock.MonotonicMs(), t);
  }
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(gModbusErrorCount, CCommsManager::kSilentPasses);

  // Then one probe of register 47, not waited for.
  clock.Advance(1000);
  const qint64 t = clock.MonotonicMs();
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(clock.MonotonicMs(), t);
  ASSERT_EQ(sim.RequestCount(), 1);
  // (As many registers from it as tell its reply from those the passes' reads still owe.)
  EXPECT_EQ(sim.Requests()[0].left(4), QByteArray::fromHex("0103002F"));
  EXPECT_EQ(events.size(), 1u);
}

// The probe's reply that comes after its reply wait is owed like any other:
// a read of another register that goes out meanwhile, on a unit answering
// in order, counts it and never takes it for its own.
TEST_F(ModbusSilenceTest, AProbesLateReplyIsCountedNeverTakenByTheNextRead) {
  sim.SetRegister(1, 20, 222);
  SendLateProbe();
  CCommsManager::ValueArray values{0};
  clock.Advance(1100);
  EXPECT_FALSE(BackgroundRead(values));  // its reply wait is over
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 20, 1, read));
  EXPECT_EQ(read[0], QVariant(222));
  EXPECT_TRUE(comms.IsAnswering(1));
}

TEST_F(ModbusSilenceTest, AUnitThatComesBackIsSeenByTheProbeAndReadAgain) {
  GoSilent();
  CCommsManager::ValueArray values{0};
  Return();
  clock.Advance(CCommsManager::kProbePaceMs);
  EXPECT_FALSE(BackgroundRead(values));  // sends the probe
  // The next pass finds the probe's reply and reads.
  ASSERT_TRUE(BackgroundRead(values));
  EXPECT_EQ(values[0], QVariant(111));
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}, {1, true}}));
}

// A reply that came garbled, cut short or refused by the unit: the pass
// gives up on that read after its one attempt (the next pass reads it
// again), the unit still counts as answering; the user's command tries three
// times. A reply from another address or of another request is no answer at
// all: after the user's three attempts of them the unit counts as silent.
TEST_F(ModbusSilenceTest, ABackgroundPassGivesUpAfterOneFailedAttemptOfAnyKind) {
  const struct {
    SilenceFault fault;
    bool answered;
  } cases[] = {{SilenceFault::BadCrc, true},       {SilenceFault::Truncated, true},
               {SilenceFault::NoiseBefore, true},  {SilenceFault::Exception, true},
               {SilenceFault::OtherAddress, false}, {SilenceFault::WrongFunction, false},
               {SilenceFault::ShortByteCount, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    clock.Advance(OwedReplies::kOwedMs);  // each case on a line that owes nothing
    events.clear();
    noReplies.clear();
    sim.QueueFault({c.fault}, 1 + CCommsManager::kAttempts);
    sim.ClearRequests();
    CCommsManager::ValueArray values{0};
    EXPECT_FALSE(BackgroundRead(values));
    EXPECT_EQ(sim.RequestCount(), 1);
    EXPECT_TRUE(comms.IsAnswering(1)) << "one pass is no silent unit";
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
    EXPECT_EQ(sim.RequestCount(), 1 + CCommsManager::kAttempts);
    EXPECT_EQ(comms.IsAnswering(1), c.answered);
    EXPECT_EQ(noReplies.size(), c.answered ? 0u : 1u);
    sim.ClearFaults();
    ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
    EXPECT_EQ(values[0], QVariant(111));
    EXPECT_TRUE(comms.IsAnswering(1));
    ASSERT_TRUE(BackgroundRead(values));
    EXPECT_EQ(events.size(), c.answered ? 0u : 2u);
  }
}

// A unit of the other register size swapped in at the address: each of its
// replies is refused for its byte count. Whole passes of them make it a
// silent unit (told once), its probe's refused reply does not end the
// silence, and none of its bytes becomes a value; a unit that refuses with
// exception replies keeps answering.
TEST_F(ModbusSilenceTest, AUnitWhoseEveryReplyIsRefusedIsSilent) {
  for (const bool wasWords : {false, true}) {
    SCOPED_TRACE(wasWords ? "a 32-bit unit where 16-bit words were found" : "a 16-bit unit where 32-bit registers were");
    Connect(!wasWords, false);
    comms.ForgetSilence();
    events.clear();
    sim.SetRegisters32(1, wasWords);
    const uint32_t replies = comms.RepliesReceived();
    CCommsManager::ValueArray values{-1};
    for (int pass = 0; pass < CCommsManager::kSilentPasses; ++pass) EXPECT_FALSE(BackgroundRead(values));
    EXPECT_EQ(sim.RequestCount(), CCommsManager::kSilentPasses);
    EXPECT_FALSE(comms.IsAnswering(1));
    EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}}));
    // The probe goes, is answered in the other size, and the unit stays silent.
    clock.Advance(CCommsManager::kProbePaceMs);
    EXPECT_FALSE(BackgroundRead(values));
    ASSERT_EQ(sim.RequestCount(), CCommsManager::kSilentPasses + 1);
    EXPECT_EQ(uint8_t(sim.Requests().back()[3]), InstrumentSim::kByteOrderRegister);
    clock.Advance(CCommsManager::kReplyWaitMs);
    EXPECT_FALSE(BackgroundRead(values));
    EXPECT_FALSE(comms.IsAnswering(1));
    EXPECT_EQ(values[0], QVariant(-1));
    EXPECT_EQ(comms.RepliesReceived(), replies);
    EXPECT_EQ(events.size(), 1u);
    sim.SetRegisters32(1, !wasWords);
    sim.ClearRequests();
  }

  // Exception replies are the unit's answers.
  Connect(true, false);
  comms.ForgetSilence();
  events.clear();
  sim.QueueFault({SilenceFault::Exception, 4}, 10);
  CCommsManager::ValueArray values{0};
  for (int pass = 0; pass < 2 * CCommsManager::kSilentPasses; ++pass) EXPECT_FALSE(BackgroundRead(values));
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_TRUE(events.empty());
}

// Nothing of the request that first went unanswered outlives it: the reads
// after the unit's return cost what a read costs, however long it was silent.
TEST_F(ModbusSilenceTest, AfterALongSilenceTheUnitIsReadAtOnceWhenItAnswers) {
  for (const int silentSeconds : {30, 300}) {
    SCOPED_TRACE(silentSeconds);
    GoSilent();
    CCommsManager::ValueArray values{0};
    for (int second = 0; second < silentSeconds; ++second) {
      clock.Advance(1000);
      EXPECT_FALSE(BackgroundRead(values));
    }
    Return();
    const qint64 back = clock.MonotonicMs();
    while (!BackgroundRead(values) && clock.MonotonicMs() - back < 60000) clock.Advance(1000);
    // The probe's reply, then a look or two for the earlier probe's, still owed.
    EXPECT_LE(clock.MonotonicMs() - back, CCommsManager::kProbePaceMs + 1000 + 2 * comms.LineOwes().LookMs(1));
    for (int pass = 0; pass < 5; ++pass) {
      clock.Advance(1000);
      const qint64 t = clock.MonotonicMs();
      ASSERT_TRUE(BackgroundRead(values));
      EXPECT_LT(clock.MonotonicMs() - t, 200) << "pass " << pass;
    }
  }
}

TEST_F(ModbusSilenceTest, TheUsersCommandKeepsItsThreeAttemptsAndItsReplyEndsTheSilence) {
  GoSilent();
  CCommsManager::ValueArray values{0};
  sim.ClearRequests();
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(noReplies, std::vector<uint8_t>{1});

  Return();
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_TRUE(comms.IsAnswering(1));
  // A command inside a background pass is the user's all the same.
  GoSilent();
  sim.ClearRequests();
  {
    CCommsManager::Background background(comms);
    CCommsManager::Foreground foreground(comms);
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  }
  EXPECT_EQ(sim.RequestCount(), 3);
}

TEST_F(ModbusSilenceTest, WhenTheUserActsTheSilentUnitIsProbedAtOnce) {
  GoSilent();
  CCommsManager::ValueArray values{0};
  sim.ClearRequests();
  comms.UserActed();
  EXPECT_FALSE(BackgroundRead(values));
  EXPECT_EQ(sim.RequestCount(), 1);
}

TEST_F(ModbusSilenceTest, ARequestAfterAProbeWaitsOutTheProbesReplyTimeAndTakesItsReply) {
  GoSilent();
  CCommsManager::ValueArray values{0};
  sim.ClearRequests();
  comms.UserActed();
  // The unit is back, slow: the probe's reply comes after 600 ms.
  Return();
  sim.QueueFault({SilenceFault::LateReply, 600});
  EXPECT_FALSE(BackgroundRead(values));
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(values[0], QVariant(111)) << "the probe's reply is not taken for the read's";
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_EQ(sim.RequestCount(), 2);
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
  // The writes lost before may still be echoed: each is confirmed by reading it back.
  ASSERT_EQ(sim.RequestCount(), 4);
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests()[0][3]), 9) << "register 9 before anything else";
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests()[1][1]), 3) << "read back";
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
  GoSilent();
  comms.KeepWritingBack({.slave = 1, .reg = 9, .values = {int32_t{5}}, .stillThatUnit = {}, .done = {}});
  comms.ClosePort();
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_FALSE(comms.WriteBackPending(1));
  EXPECT_EQ(events, (std::vector<std::pair<uint8_t, bool>>{{1, false}, {1, true}}));
}

}  // namespace

// A unit whose every reply is 1.2 s late goes silent for 20 s and comes
// back: the passes, one a second, have its value again within 2 s plus its
// reply time of its first answer (the reply to the first probe it hears).
TEST_F(ModbusSilenceTest, ASlowUnitsValueIsBackSoonAfterItsFirstAnswer) {
  constexpr int kLateMs = 1200;
  link.SetPacing(9600);
  sim.SetReplyDelay(30, kLateMs);
  sim.SetReplyDelay(InstrumentSim::kByteOrderRegister, kLateMs);
  CCommsManager::ValueArray values{0};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  std::vector<qint64> sentAt;
  link.afterSend = [&] { sentAt.push_back(clock.PeekMs()); };
  const auto pass = [&] {
    const bool read = BackgroundRead(values);
    clock.Advance(1000 - clock.PeekMs() % 1000);
    return read;
  };
  GoSilent();
  const qint64 back = clock.PeekMs() + 20000;
  while (clock.PeekMs() < back) pass();
  Return();
  const size_t before = sentAt.size();
  qint64 valueMs = -1;
  for (int p = 0; p < 30 && valueMs < 0; ++p)
    if (pass()) valueMs = clock.PeekMs();
  link.afterSend = nullptr;
  ASSERT_GE(valueMs, 0);
  ASSERT_GT(sentAt.size(), before);
  const qint64 firstAnswerMs = sentAt[before] + kLateMs;
  EXPECT_LE(valueMs - firstAnswerMs, 2000 + kLateMs);
  EXPECT_EQ(values[0], QVariant(111));
}

// A command while a probe is out: the probe is settled first, and its reply,
// still owed, decides the length the command's read asks for.
TEST_F(ModbusSilenceTest, AReadWhileAProbeIsOutAsksALengthItsReplyCannotHave) {
  SendLateProbe();
  // The probe asks two registers.
  CCommsManager::ValueArray read{0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 2, read));
  EXPECT_EQ(read[0], QVariant(111));
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests().back()[5]), 3);
}

// Passes that read only a register the unit never answered (the main
// window's status poll, that register silent from the start), nothing else
// asked of the unit: a probe of other registers asks whether the unit
// answers before a pass counts, so the unit is never named while it answers
// them, whether the passes ask it every second or only every 25 s (its
// shapes owed between). Gone silent as a whole, it is still named within
// seconds.
TEST_F(ModbusSilenceTest, PassesOfARegisterNeverAnsweredNameNoSilentUnit) {
  constexpr int16_t kMute = 257;
  for (const qint64 paceMs : {qint64{1000}, qint64{25000}}) {
    SCOPED_TRACE(paceMs);
    clock.Advance(OwedReplies::kOwedMs);
    comms.ForgetSilence();
    Return();
    CCommsManager::ValueArray values{0};
    ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));  // the unit answered once
    events.clear();
    sim.SetRegisterFault(kMute, {SilenceFault::Silence});
    const auto pass = [&] {
      const CCommsManager::Background background(comms);
      comms.ReadRegisters(1, kMute, 1, values);
    };
    for (qint64 ms = 0; ms < 100000; ms += paceMs) {
      pass();
      clock.Advance(paceMs);
    }
    EXPECT_TRUE(comms.IsAnswering(1));
    EXPECT_TRUE(events.empty());
    Vanish();
    int named = -1;
    for (int second = 0; second < 30 && named < 0; ++second) {
      pass();
      clock.Advance(1000);
      if (!comms.IsAnswering(1)) named = second;
    }
    EXPECT_GE(named, 0);
    EXPECT_LE(named, 5);
    sim.SetRegisterFault(kMute, {SilenceFault::None});
  }
}

// A register the unit answered falls silent while the unit answers another
// (silent again after that answer: its silence is its own), then the passes,
// one a second, ask it alone (the other register's view closed): while the
// unit answers the probes sent meanwhile, those passes name no silent unit.
// Gone silent as a whole, it is named within seconds.
TEST_F(ModbusSilenceTest, PassesOfARegisterWhoseSilenceIsItsOwnNameNoSilentUnitWhileTheUnitAnswersProbes) {
  constexpr int16_t kFallen = 30;
  CCommsManager::ValueArray values{0};
  const auto pass = [&](bool other) {
    const CCommsManager::Background background(comms);
    comms.ReadRegisters(1, kFallen, 1, values);
    if (other) {
      EXPECT_TRUE(comms.ReadRegisters(1, 20, 1, values));
    }
    clock.Advance(1000);
  };
  pass(true);
  sim.SetRegisterFault(kFallen, {SilenceFault::Silence});
  for (int second = 0; second < 2; ++second) pass(true);
  for (int second = 0; second < 100; ++second) pass(false);
  EXPECT_TRUE(comms.IsAnswering(1));
  EXPECT_TRUE(events.empty());
  Vanish();
  int named = -1;
  for (int second = 0; second < 30 && named < 0; ++second) {
    pass(false);
    if (!comms.IsAnswering(1)) named = second;
  }
  EXPECT_GE(named, 0);
  EXPECT_LE(named, 5);
}
