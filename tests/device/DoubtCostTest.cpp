// What one lost reply costs: only its own register. A register alone between
// two the unit lacks has a single shape (a one-register read); every other
// register read alone is asked with a neighbour, so that its lost reply
// leaves owed no reply of that shape. The neighbour's value answers the read
// right after, as a run read in order asks it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "device/OwedReplies.h"
#include "support/ModbusFixture.h"

namespace {

using FaultKind = InstrumentSim::FaultKind;

class DoubtCostTest : public ModbusSimTest {
 protected:
  static constexpr int16_t kLone = 30;       // 29 and 31 are not the unit type's
  static constexpr int16_t kOtherLone = 53;  // 52 and 54 neither
  void SetUp() override {
    ModbusSimTest::SetUp();
    Connect(true, false);
    Lacking({});
    for (int r = 0; r < 512; ++r) sim.SetRegister(1, r, 1000 + r);
    sim.ClearRequests();
  }
  // The unit and its type's map lack the registers beside the lone ones, and `more`.
  void Lacking(std::initializer_list<int> more) {
    std::vector<bool> map(512, true);
    for (const std::initializer_list<int> regs : {std::initializer_list<int>{29, 31, 52, 54}, more})
      for (int r : regs) map[static_cast<size_t>(r)] = false;
    for (int r = 0; r < 512; ++r) sim.SetSupported(1, r, map[static_cast<size_t>(r)]);
    ASSERT_TRUE(comms.InitRegisterPool(512, map, std::vector<uint8_t>(512, 0)));
  }
  // The (first register, quantity) of each request.
  std::vector<std::pair<int, int>> Asked() const {
    std::vector<std::pair<int, int>> out;
    for (const QByteArray& q : sim.Requests())
      out.emplace_back((uint8_t(q[2]) << 8) | uint8_t(q[3]), (uint8_t(q[4]) << 8) | uint8_t(q[5]));
    return out;
  }
  // A background pass's read.
  bool PassRead(int16_t first, CCommsManager::ValueArray& values) {
    const CCommsManager::Background pass(comms);
    return comms.ReadRegisters(1, first, static_cast<int16_t>(values.size()), values);
  }
  // The unit answers another register a moment later.
  void AnswersAnother() {
    clock.Advance(100);
    QVariant value;
    ASSERT_TRUE(ReadOne(kLone, value));
  }
  bool ReadOne(int16_t reg, QVariant& value) {
    CCommsManager::ValueArray values{0};
    const bool ok = comms.ReadRegisters(1, reg, 1, values, true);
    value = values[0];
    return ok;
  }
};

}  // namespace

// The first attempt of each read is lost, the retry answered: the owed reply
// of a register with neighbours leaves the lone register's length free, and
// a lone register's own owed reply is the only one that holds another lone
// register back.
TEST_F(DoubtCostTest, ALostReplyHoldsBackOnlyReadsOfItsOwnShape) {
  const struct {
    const char* name;
    int16_t lost;
    bool loneReadable;
  } cases[] = {{"a register with neighbours", 140, true}, {"another lone register", kOtherLone, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Advance(OwedReplies::kOwedMs);  // a line that owes nothing
    sim.ClearRequests();
    sim.QueueFault({FaultKind::Silence});
    QVariant value;
    ASSERT_TRUE(ReadOne(c.lost, value));
    EXPECT_EQ(value, QVariant(1000 + c.lost));
    sim.ClearRequests();
    EXPECT_EQ(ReadOne(kLone, value), c.loneReadable);
    if (c.loneReadable) {
      EXPECT_EQ(value, QVariant(1000 + kLone));
      EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{kLone, 1}}));
    }
  }
}

// A single register is asked with the next; the read of that one right
// after takes its value without a transaction. Not later, not after a write,
// and not twice.
TEST_F(DoubtCostTest, TheNeighboursValueAnswersOnlyTheReadRightAfter) {
  QVariant value;
  ASSERT_TRUE(ReadOne(140, value));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{140, 2}}));
  ASSERT_TRUE(ReadOne(141, value));
  EXPECT_EQ(value, QVariant(1141));
  EXPECT_EQ(sim.RequestCount(), 1);
  ASSERT_TRUE(ReadOne(141, value));
  EXPECT_EQ(sim.RequestCount(), 2) << "asked again: each spare value answers once";

  const struct {
    const char* name;
    std::function<void()> between;
  } cases[] = {{"a second later", [this] { clock.Advance(1000); }},
               {"after a write",
                [this] {
                  CCommsManager::ValueArray v{7};
                  ASSERT_TRUE(comms.WriteRegisters(1, 300, 1, v));
                }},
               {"after another unit's read of it", [this] {
                  CCommsManager::ValueArray v{0};
                  ASSERT_TRUE(comms.ReadRegisters(2, 151, 1, v, true));
                  EXPECT_EQ(v[0], QVariant(2151));
                }}};
  sim.AddSlave(2);
  sim.SetRegister(2, 151, 2151);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadOne(150, value));
    sim.SetRegister(1, 151, 5151);
    c.between();
    sim.ClearRequests();
    ASSERT_TRUE(ReadOne(151, value));
    EXPECT_EQ(value, QVariant(5151));
    EXPECT_EQ(sim.RequestCount(), 1);
  }
}

// A pool refresh goes past a register it may not ask for doubt and keeps
// what it read; that register alone fails, as its read did.
TEST_F(DoubtCostTest, APoolRefreshGoesPastALoneRegisterItMayNotAsk) {
  ASSERT_TRUE(comms.AddRegisterToPool(10));
  ASSERT_TRUE(comms.AddRegisterToPool(kLone));
  ASSERT_TRUE(comms.ReadRegisterPool());
  // The first attempt at the other lone register lost: its reply stays owed.
  sim.QueueFault({FaultKind::Silence});
  QVariant value;
  EXPECT_TRUE(ReadOne(kOtherLone, value));
  sim.SetRegister(1, 10, 77);
  sim.ClearRequests();
  gModbusErrorCount = 0;
  {
    const CCommsManager::Background pass(comms);
    EXPECT_TRUE(comms.ReadRegisterPool());
  }
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{10, 2}}));
  EXPECT_EQ(comms.PooledValue(10), QVariant(77));
  EXPECT_FALSE(comms.PooledValue(kLone).isValid());
  CCommsManager::ValueArray pooled{0};
  {
    // A pass reads them as the refresh left them.
    const CCommsManager::Background pass(comms);
    EXPECT_TRUE(comms.ReadRegisters(1, 10, 1, pooled));
    EXPECT_EQ(pooled[0], QVariant(77));
    EXPECT_FALSE(comms.ReadRegisters(1, kLone, 1, pooled));
  }
  EXPECT_EQ(sim.RequestCount(), 1) << "both answered from the refresh";
  EXPECT_EQ(gModbusErrorCount, 1) << "the register left unasked is named once";
}

// A silent unit's probe leaves owed no reply of the lone registers' length.
TEST_F(DoubtCostTest, TheProbeAsksTwoRegisters) {
  // 47 and 48 between registers the unit lacks: the pair is their only longer shape.
  Lacking({46, 49});
  clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
  sim.SetSilent(1, true);
  CCommsManager::ValueArray values{0};
  for (int pass = 0; pass <= CCommsManager::kSilentPasses; ++pass) {
    const CCommsManager::Background background(comms);
    comms.ReadRegisters(1, 10, 1, values, true);
    clock.Advance(1000);
  }
  ASSERT_FALSE(comms.IsAnswering(1));
  sim.ClearRequests();
  {
    const CCommsManager::Background background(comms);
    comms.UserActed();
    comms.ReadRegisters(1, 10, 1, values, true);
  }
  ASSERT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{47, 2}}));
  sim.SetSilent(1, false);
  clock.Advance(5000);
  QVariant value;
  EXPECT_TRUE(ReadOne(kLone, value));
  EXPECT_EQ(value, QVariant(1000 + kLone));
  // The lost probe asked whether the unit answers, not for 47: while its
  // length is owed, 47 is asked alone.
  sim.ClearRequests();
  EXPECT_TRUE(ReadOne(47, value));
  EXPECT_EQ(value, QVariant(1047));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{47, 1}}));
}

// A read of a pair between gaps, its reply lost or damaged on some attempt:
// the pair's length is owed, so the one-register length is the only shape
// left to either register. The register the read was for takes it only if
// the unit answered it (a retry did): one never answered may never answer,
// and asked alone would hold the lone registers back. The neighbour asked
// beside it is in no trouble and is read alone; the lone length is free
// again once a read alone is answered.
TEST_F(DoubtCostTest, AFaultOnAPairLeavesItsRegistersTheLoneLength) {
  const struct {
    const char* name;
    std::function<void()> fault;
    bool answered;
  } cases[] = {{"every attempt lost", [this] { sim.QueueFault({FaultKind::Silence}, 3); }, false},
               {"the first damaged", [this] { sim.QueueDamagedReply(61); }, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Advance(OwedReplies::kOwedMs);  // a line that owes nothing
    // 60 and 61 between registers the unit lacks: their only longer shape is the pair.
    Lacking({59, 62});
    sim.ClearRequests();
    c.fault();
    QVariant value;
    EXPECT_EQ(ReadOne(61, value), c.answered);
    for (const auto& asked : Asked()) EXPECT_EQ(asked, (std::pair<int, int>{60, 2}));
    sim.ClearRequests();
    EXPECT_EQ(ReadOne(61, value), c.answered);
    if (c.answered) {
      EXPECT_EQ(value, QVariant(1061));
      EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{61, 1}}));
    } else {
      EXPECT_EQ(sim.RequestCount(), 0) << "never answered, asked alone while its read's reply is owed";
    }
    sim.ClearRequests();
    EXPECT_TRUE(ReadOne(60, value));
    EXPECT_EQ(value, QVariant(1060));
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{60, 1}}));
    EXPECT_TRUE(ReadOne(kLone, value)) << "the lone registers' length is free";
    EXPECT_EQ(value, QVariant(1000 + kLone));
  }
}

// Another request's late reply, damaged on the way, heard while a read of
// another shape waits: it ends nothing, and the read takes its own reply.
TEST_F(DoubtCostTest, ADamagedFrameOfAnotherShapeLeavesTheAttemptListening) {
  sim.QueueDamagedReply(140);
  sim.QueueLateReply(140, 1500);
  QVariant value;
  ASSERT_TRUE(ReadOne(140, value));  // the retry answered at once
  ASSERT_EQ(sim.RequestCount(), 2);
  sim.ClearRequests();
  sim.SetReplyDelay(kLone, 900);  // its reply comes after the damaged frame
  ASSERT_TRUE(ReadOne(kLone, value));
  EXPECT_EQ(value, QVariant(1000 + kLone));
  EXPECT_EQ(sim.RequestCount(), 1);
}

// A read the unit answered, if only with a refusal that an owed read could
// have had, put none of its registers in trouble: the unit answers them.
TEST_F(DoubtCostTest, ARefusalInDoubtPutsNoRegisterInTrouble) {
  // 60 and 61 between registers the unit lacks.
  Lacking({59, 62});
  // A read of registers never answered yet, lost: a refusal could be its reply.
  clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
  sim.QueueFault({FaultKind::Silence}, 3);
  QVariant value;
  EXPECT_FALSE(ReadOne(300, value));
  // Refused (59 is not the unit's), every refusal in doubt.
  sim.ClearRequests();
  CCommsManager::ValueArray three{0, 0, 0};
  EXPECT_FALSE(comms.ReadRegisters(1, 59, 3, three, true));
  ASSERT_EQ(Asked().front(), (std::pair<int, int>{59, 3}));
  // The pair's length is owed: 60 alone.
  sim.ClearRequests();
  ASSERT_TRUE(ReadOne(60, value));
  EXPECT_EQ(value, QVariant(1060));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{60, 1}}));
}

// A register asked with its neighbour only to keep the one-register length
// free, whose every reply comes damaged: not asked alone after them (the
// damage may be its own, and would leave that length owed), so the lone
// registers stay readable.
TEST_F(DoubtCostTest, DamagedRepliesOfARegisterWithNeighboursLeaveTheLoneLengthFree) {
  for (int i = 0; i < 6; ++i) sim.QueueDamagedReply(140);
  QVariant value;
  EXPECT_FALSE(ReadOne(140, value));
  for (const auto& [first, n] : Asked()) EXPECT_NE(n, 1) << "asked alone";
  sim.ClearRequests();
  EXPECT_TRUE(ReadOne(kLone, value));
  EXPECT_EQ(value, QVariant(1000 + kLone));
}

// A dump stopped in the silent reply wait of a register with neighbours: the
// board configuration read that follows reads every register, the lone ones
// and the one asked beside the stopped read among them.
TEST_F(DoubtCostTest, AReadStoppedInASilentReplyWaitHoldsBackNoOtherRegister) {
  sim.QueueFault({FaultKind::Silence});
  bool stop = false;
  link.afterSend = [&stop] { stop = true; };
  QVariant value;
  {
    const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
    EXPECT_FALSE(ReadOne(140, value));
  }
  link.afterSend = nullptr;
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{140, 2}}));
  for (const int16_t reg : {kOtherLone, kLone, int16_t{141}}) {
    SCOPED_TRACE(reg);
    ASSERT_TRUE(ReadOne(reg, value));
    EXPECT_EQ(value, QVariant(1000 + reg));
  }
}

// A register that answered, then answers no more, in a short run between
// gaps: the read asked for it alone, every attempt unanswered, singles it
// out, so the register on its other side is not asked across it (that
// silence would hold one more length, and the next run of three would have
// none left). One lost request of a pass's single attempt singles out no
// register that answered before (`LostRequestsCostOneRecordEachInShortRunsToo`).
TEST_F(DoubtCostTest, ARegisterSilentAfterItAnsweredIsSingledOutByItsOwnRead) {
  comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  Lacking({262, 266, 270});
  QVariant value;
  ASSERT_TRUE(ReadOne(264, value));
  sim.SetRegisterFault(264, {FaultKind::Silence});
  ReadOne(263, value);  // asked with 264: whose the silence is, is not known yet
  EXPECT_FALSE(ReadOne(264, value));
  sim.ClearRequests();
  ReadOne(265, value);  // its only other shape, alone, is owed by 264's
  for (const auto& [first, n] : Asked()) EXPECT_FALSE(first <= 264 && 264 < first + n) << "asked across 264";
  EXPECT_TRUE(ReadOne(267, value));
  EXPECT_EQ(value, QVariant(1267));
}

// A register that never answers (every request that asks it goes unanswered,
// or is answered from another address) costs only itself: a read asked with
// it is asked again without it, and the registers beside it are read.
TEST_F(DoubtCostTest, ARegisterThatNeverAnswersCostsOnlyItself) {
  const struct {
    const char* name;
    FaultKind fault;
    int16_t dead;
    std::vector<int16_t> run;
    std::initializer_list<int> lacking;
    std::vector<std::pair<int16_t, int16_t>> first = {};  // reads before the run
  } cases[] = {{"silent, with neighbours", FaultKind::Silence, 9, {6, 7, 8, 9, 10, 11, 12}, {}},
               {"another address, with neighbours", FaultKind::OtherAddress, 9, {6, 7, 8, 9, 10, 11, 12}, {}},
               {"silent, its neighbour between gaps", FaultKind::Silence, 264, {262, 263, 264}, {265}},
               // 263's only longer shape takes in 264: asked alone, it answers, and is in no trouble for 264's silence.
               {"silent, the pair between gaps", FaultKind::Silence, 264, {263, 264, 263}, {262, 265}},
               // Asked alone, the middle of a run of three would hold the only shape each end has without it.
               {"silent, the middle of a short run", FaultKind::Silence, 264, {263, 264, 265, 263, 265, 264, 263, 265},
                {262, 266}},
               // Asked again and again, it would leave every length of the short run owed.
               {"silent, asked again and again in a short run", FaultKind::Silence, 9, {8, 10, 7, 11, 6, 12},
                {5, 13}, {{9, 1}, {9, 1}, {9, 1}, {9, 1}, {9, 1}, {9, 1}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking(c.lacking);
    sim.SetRegisterFault(c.dead, {c.fault});
    QVariant value;
    for (const auto& [reg, n] : c.first) {
      CCommsManager::ValueArray values(n, 0);
      EXPECT_EQ(comms.ReadRegisters(1, reg, n, values, true), reg > c.dead || reg + n <= c.dead);
    }
    for (const int16_t reg : c.run) {
      SCOPED_TRACE(reg);
      EXPECT_EQ(ReadOne(reg, value), reg != c.dead);
      if (reg != c.dead) {
        EXPECT_EQ(value, QVariant(1000 + reg));
      }
    }
    // A pool of the registers around it, read in one run but for it.
    for (const int16_t reg : c.run) {
      if (reg != c.dead) {
        ASSERT_TRUE(comms.AddRegisterToPool(reg));
      }
    }
    EXPECT_TRUE(comms.ReadRegisterPool());
    for (const int16_t reg : c.run)
      if (reg != c.dead) {
        EXPECT_EQ(comms.PooledValue(reg), QVariant(1000 + reg)) << reg;
        comms.RemoveRegisterFromPool(reg);
      }
    sim.SetRegisterFault(c.dead, {FaultKind::None});
    EXPECT_TRUE(ReadOne(kLone, value)) << "a lone register is read";
  }
}

// A refusal (04, 06) of a read asked with a neighbour: the read is asked in
// another shape, never alone (the lone registers' length), or fails.
TEST_F(DoubtCostTest, ARefusedWidenedReadIsAskedInAnotherShapeNeverAlone) {
  const struct {
    const char* name;
    int code;
    int16_t reg;
    std::initializer_list<int> lacking;
    bool read;
  } cases[] = {{"04, with neighbours", 4, 140, {}, true},
               {"06, with neighbours", 6, 140, {}, true},
               {"04, a pair between gaps", 4, 60, {59, 62}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock.Advance(OwedReplies::kOwedMs);
    Lacking(c.lacking);
    sim.ClearRequests();
    sim.QueueFault({FaultKind::Exception, c.code}, CCommsManager::kAttempts);
    QVariant value;
    EXPECT_EQ(ReadOne(c.reg, value), c.read);
    if (c.read) {
      EXPECT_EQ(value, QVariant(1000 + c.reg));
    }
    for (const auto& [first, n] : Asked()) EXPECT_NE(n, 1) << "asked alone";
    EXPECT_TRUE(ReadOne(kLone, value));
  }
}

// A slow unit's retry leaves a lone register's length owed: the next lone
// register waits for that reply, then is asked, not named.
TEST_F(DoubtCostTest, ALoneRegisterWaitsForASlowUnitsOwedReplyOfItsLength) {
  sim.SetReplyDelay(kLone, 1500);
  QVariant value;
  ASSERT_TRUE(ReadOne(kLone, value));
  ASSERT_EQ(sim.RequestCount(), 2);
  sim.SetReplyDelay(kLone, 0);
  ASSERT_TRUE(ReadOne(kOtherLone, value));
  EXPECT_EQ(value, QVariant(1000 + kOtherLone));
}

// A register that never answers leaves the lone length owed for its replies'
// time: a dump's read of another lone register waits that time out while the
// unit answers others, and reads it; any other read fails at once, unasked.
TEST_F(DoubtCostTest, ADumpWaitsOutTheLoneLengthASilentRegisterLeftOwed) {
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(kLone, {FaultKind::Silence});
  ASSERT_FALSE(ReadOne(kLone, value));
  const int asked = sim.RequestCount();
  EXPECT_FALSE(ReadOne(kOtherLone, value)) << "not patient";
  EXPECT_EQ(sim.RequestCount(), asked) << "asked";
  const qint64 before = clock.MonotonicMs();
  {
    const CCommsManager::PatientReads patient(comms);
    ASSERT_TRUE(ReadOne(kOtherLone, value));
    EXPECT_EQ(value, QVariant(1000 + kOtherLone));
    EXPECT_LE(clock.MonotonicMs() - before, OwedReplies::kOwedMs);
    // The dump's last read leaves the length owed again: its end waits that
    // out, so the reads after the dump find the length free.
    ASSERT_FALSE(ReadOne(kLone, value));
    patient.FreeLoneLength();
  }
  EXPECT_TRUE(ReadOne(kOtherLone, value)) << "the lone length is free after the dump";
}

// A register that answered, then answers no more: in a dump, a read asked
// with it is asked again alone, so the registers beside it are read
// (elsewhere one that answered before is not asked alone: its silence may be
// the other's, and would hold the lone registers' length).
TEST_F(DoubtCostTest, InADumpARegisterThatStopsAnsweringCostsOnlyItself) {
  const struct {
    const char* name;
    int16_t dead;
    std::vector<int16_t> run;
    std::initializer_list<int> lacking;
  } cases[] = {{"with neighbours", 9, {10, 8, 9, 10, 11}, {}},
               {"in a short run between gaps", 264, {263, 264, 265}, {262, 266}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    comms.ClosePort();
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking(c.lacking);
    QVariant value;
    for (const int16_t reg : c.run) ASSERT_TRUE(ReadOne(reg, value));
    sim.SetRegisterFault(c.dead, {FaultKind::Silence});
    {
      const CCommsManager::PatientReads patient(comms);
      for (const int16_t reg : c.run) {
        SCOPED_TRACE(reg);
        EXPECT_EQ(ReadOne(reg, value), reg != c.dead);
        if (reg != c.dead) {
          EXPECT_EQ(value, QVariant(1000 + reg));
        }
      }
    }
    sim.SetRegisterFault(c.dead, {FaultKind::None});
  }
}

// Dumps of a run of three between gaps half a minute apart: the first with
// 263 silent, the next with 263 answering again and 264 silent instead, the
// last with both answering. Each names only the register silent then: 263's
// mark from the first does not take 264's silence for its own.
TEST_F(DoubtCostTest, ADumpAfterTheSilenceMovedToTheNeighbourNamesOnlyTheNeighbour) {
  Lacking({262, 266});
  for (int16_t reg = 263; reg <= 265; ++reg) sim.SetReplyDelay(reg, 20);  // as on a line
  QVariant value;
  for (const int16_t dead : {int16_t{263}, int16_t{264}, int16_t{-1}}) {
    SCOPED_TRACE(dead);
    for (int16_t reg = 263; reg <= 265; ++reg) sim.SetRegisterFault(reg, {FaultKind::None});
    if (dead > 0) sim.SetRegisterFault(dead, {FaultKind::Silence});
    const CCommsManager::PatientReads patient(comms);
    ASSERT_TRUE(ReadOne(kLone, value));  // the dump's reads before the run
    for (int16_t reg = 263; reg <= 265; ++reg) {
      SCOPED_TRACE(reg);
      EXPECT_EQ(ReadOne(reg, value), reg != dead);
      if (reg != dead) {
        EXPECT_EQ(value, QVariant(1000 + reg));
      }
    }
    patient.FreeLoneLength();
    clock.Advance(25000);
  }
}

// A stop pressed while a dump waits for a free shape, or at its end's wait,
// ends the wait at once: the windows take the click between slices of the
// wait, as in a reply wait. The read it stopped is no read error.
TEST_F(DoubtCostTest, AStopEndsADumpsWaitForAnOwedLength) {
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(kLone, {FaultKind::Silence});
  ASSERT_FALSE(ReadOne(kLone, value));
  const int errors = gModbusErrorCount;
  bool stop = false;
  const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
  qint64 clickAt = clock.MonotonicMs() + 2000;
  comms.SetReplyWaitHook([&] { stop = stop || clock.MonotonicMs() >= clickAt; });
  const CCommsManager::PatientReads patient(comms);
  const int asked = sim.RequestCount();
  EXPECT_FALSE(ReadOne(kOtherLone, value));
  EXPECT_EQ(sim.RequestCount(), asked);
  EXPECT_LT(clock.MonotonicMs() - clickAt, 500);
  EXPECT_EQ(gModbusErrorCount, errors);
  EXPECT_FALSE(Log().contains("Error reading registers 53 to 53")) << Log().toStdString();
  stop = false;
  clickAt = clock.MonotonicMs() + 2000;
  patient.FreeLoneLength();
  EXPECT_LT(clock.MonotonicMs() - clickAt, 500);
  comms.SetReplyWaitHook({});
}

// A value asked beside answers only a read of the same pass.
TEST_F(DoubtCostTest, AValueAskedBesideAnswersNoLaterPass) {
  CCommsManager::ValueArray values{0};
  const auto pass = [&](int16_t reg) {
    const CCommsManager::Background background(comms);
    return comms.ReadRegisters(1, reg, 1, values);
  };
  ASSERT_TRUE(pass(258));
  sim.SetRegister(1, 259, 7259);
  sim.ClearRequests();
  ASSERT_TRUE(pass(259));
  EXPECT_EQ(values[0], QVariant(7259));
  EXPECT_EQ(sim.RequestCount(), 1);
}

// Replies owed from before the unit changed its register size: none is
// taken for a read after the change, and values read beside the byte-order
// read are not kept.
TEST_F(DoubtCostTest, NoReplyOwedFromBeforeASizeChangeIsTaken) {
  sim.SetRegister(1, 200, 7);
  sim.SetRegister(1, 201, 8);
  sim.QueueLateReply(100, 1800);  // the first attempt's reply comes after the retry's
  CCommsManager::ValueArray two{0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 100, 2, two, true));
  sim.SetRegisters32(1, false);
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  sim.QueueFault({FaultKind::Silence});  // the late reply lands in the next read's wait
  const bool ok = comms.ReadRegisters(1, 200, 2, two, true);
  if (ok) {
    EXPECT_EQ(two, (CCommsManager::ValueArray{7, 8}));
  }

  // The byte order of a unit turned least significant byte first, while the
  // lone length is owed: 47 is asked with 48 (49 and 50 answered before, so
  // that shape has no register never answered), and 48's value, decoded
  // before the order was known, must not answer the read of 48 after it.
  clock.Advance(OwedReplies::kOwedMs);
  sim.SetRegisters32(1, true);
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  QVariant value;
  ASSERT_TRUE(ReadOne(49, value));
  sim.QueueFault({FaultKind::Silence});
  ASSERT_TRUE(ReadOne(kLone, value));
  sim.SetLittleEndian(1, true);
  sim.SetRegister(1, 48, 1048);
  sim.ClearRequests();
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  ASSERT_EQ(Asked(), (std::vector<std::pair<int, int>>{{47, 4}})) << "47 and 48, in words";
  ASSERT_TRUE(ReadOne(48, value));
  EXPECT_EQ(value, QVariant(1048));
}

// A pass's read of 9 (asked with 10) went unanswered once: neither is singled
// out, but both are suspects, and a refresh of a pool of 8 and 11 does not
// read across them (that read would cost 8 and 11 the silence of 9).
TEST_F(DoubtCostTest, APoolRefreshDoesNotReadAcrossTheRegistersOfAnUnansweredRead) {
  for (const FaultKind fault : {FaultKind::Silence, FaultKind::OtherAddress}) {
    SCOPED_TRACE(fault == FaultKind::Silence ? "silent" : "another address");
    comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking({});
    QVariant value;
    ASSERT_TRUE(ReadOne(100, value));
    sim.SetRegisterFault(9, {fault});
    sim.ClearRequests();
    {
      const CCommsManager::Background pass(comms);
      EXPECT_FALSE(ReadOne(9, value));
    }
    ASSERT_EQ(Asked(), (std::vector<std::pair<int, int>>{{9, 2}}));
    for (const int16_t reg : {8, 11}) ASSERT_TRUE(comms.AddRegisterToPool(reg));
    sim.ClearRequests();
    EXPECT_TRUE(comms.ReadRegisterPool());
    for (const auto& [first, n] : Asked()) EXPECT_FALSE(first <= 9 && 10 < first + n) << "read across " << first;
    EXPECT_EQ(comms.PooledValue(8), QVariant(1008));
    EXPECT_EQ(comms.PooledValue(11), QVariant(1011));
    for (const int16_t reg : {8, 11}) comms.RemoveRegisterFromPool(reg);
    sim.SetRegisterFault(9, {FaultKind::None});
  }
}

// In a dump, a read of a register of a short run between gaps, asked with
// the one after it, goes unanswered on every attempt (a passing fault), and
// asked alone it answers: the one beside it, which answered before, is not
// blamed for that silence, and the dump and the reads after it read it.
TEST_F(DoubtCostTest, APassingSilenceInADumpBlamesNoNeighbourThatAnsweredBefore) {
  comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  Lacking({262, 266});
  const std::vector<int16_t> run{263, 264, 265};
  QVariant value;
  for (const int16_t reg : run) {
    sim.SetReplyDelay(reg, 20);  // a reply takes time, as on a line
    ASSERT_TRUE(ReadOne(reg, value));
  }
  clock.Advance(1000);
  {
    const CCommsManager::PatientReads patient(comms);
    sim.ClearRequests();
    sim.QueueFault({FaultKind::Silence}, CCommsManager::kAttempts);
    ASSERT_TRUE(ReadOne(263, value));
    EXPECT_EQ(value, QVariant(1263));
    ASSERT_EQ(Asked().back(), (std::pair<int, int>{263, 1})) << "asked alone after its shape went unanswered";
    for (const int16_t reg : {264, 265}) {
      SCOPED_TRACE(reg);
      EXPECT_TRUE(ReadOne(reg, value));
      EXPECT_EQ(value, QVariant(1000 + reg));
    }
  }
  for (const int16_t reg : run) {
    SCOPED_TRACE(reg);
    EXPECT_TRUE(ReadOne(reg, value));
    EXPECT_EQ(value, QVariant(1000 + reg));
  }
}

// In a dump, a run between gaps whose last but one register stops
// answering. The last one's shape with it hears nothing once, and the read
// moves on to its next shape, which tells that the silence is the other's.
// Then the dump reads the run in order: the silent register, a suspect now,
// gets its attempts in one shape beside registers that answer and leaves
// the one-register length free. The run costs the dump one silent attempt
// and the silent register's own three.
TEST_F(DoubtCostTest, InADumpAShapeSilentBesideARegisterThatAnsweredMovesOnAfterOneAttempt) {
  comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  Lacking({257, 266});
  QVariant value;
  for (int16_t reg = 258; reg <= 265; ++reg) {
    sim.SetReplyDelay(reg, 20);  // a reply takes time, as on a line
    ASSERT_TRUE(ReadOne(reg, value));
  }
  clock.Advance(1000);
  sim.SetRegisterFault(264, {FaultKind::Silence});
  {
    const CCommsManager::PatientReads patient(comms);
    sim.ClearRequests();
    const qint64 start = clock.PeekMs();
    ASSERT_TRUE(ReadOne(265, value));
    EXPECT_EQ(value, QVariant(1265));
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{264, 2}, {265, 1}}));
    EXPECT_LT(clock.PeekMs() - start, 1500);
    for (int16_t reg = 258; reg <= 265; ++reg) {
      SCOPED_TRACE(reg);
      EXPECT_EQ(ReadOne(reg, value), reg != 264);
      if (reg != 264) {
        EXPECT_EQ(value, QVariant(1000 + reg));
      }
    }
    EXPECT_LT(clock.PeekMs() - start, 5000);
  }
  sim.SetRegisterFault(264, {FaultKind::None});
}

// A pair between gaps, both of which answered, then one silent in a dump:
// the pair's read keeps its three attempts, and the other register is asked
// alone once to tell whose the silence is. With 140 silent, 141 answers
// alone, so 140 is never asked alone and the lone register after the pair
// finds its length free. With 141 silent, its own single read holds that
// length, and 140 waits it out and answers; a later dump, 141 singled out
// by the first, tells it apart by 140 alone as well.
TEST_F(DoubtCostTest, InADumpAPairBetweenGapsIsToldApartByItsOtherRegister) {
  const struct {
    const char* name;
    int16_t dead;
    int dumps;
    int quickFrom;  // the dumps from this one on cost little and never ask the silent one alone
  } cases[] = {{"140 silent", 140, 1, 0}, {"141 silent", 141, 1, 1}, {"141 silent, a later dump", 141, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    comms.ClosePort();
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking({139, 142});
    QVariant value;
    for (const int16_t reg : {int16_t{140}, int16_t{141}, kOtherLone}) {
      sim.SetReplyDelay(reg, 20);  // a reply takes time, as on a line
      ASSERT_TRUE(ReadOne(reg, value));
    }
    clock.Advance(1000);
    sim.SetRegisterFault(c.dead, {FaultKind::Silence});
    for (int dump = 0; dump < c.dumps; ++dump) {
      SCOPED_TRACE(dump);
      sim.ClearRequests();
      const qint64 start = clock.PeekMs();
      {
        const CCommsManager::PatientReads patient(comms);
        for (const int16_t reg : {int16_t{140}, int16_t{141}, kOtherLone}) {
          SCOPED_TRACE(reg);
          EXPECT_EQ(ReadOne(reg, value), reg != c.dead);
          if (reg != c.dead) {
            EXPECT_EQ(value, QVariant(1000 + reg));
          }
        }
        patient.FreeLoneLength();
      }
      if (dump >= c.quickFrom) {
        EXPECT_LT(clock.PeekMs() - start, 5000);
        for (const auto& [first, n] : Asked()) EXPECT_FALSE(first == c.dead && n == 1) << "asked alone";
      }
      clock.Advance(25000);
    }
    sim.SetRegisterFault(c.dead, {FaultKind::None});
  }
  // A stop while the other register is asked alone ends the read there: 140
  // is not asked alone after it, and the stopped read counts no error.
  comms.ClosePort();
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  Lacking({139, 142});
  QVariant value;
  for (const int16_t reg : {int16_t{140}, int16_t{141}}) ASSERT_TRUE(ReadOne(reg, value));
  clock.Advance(1000);
  sim.SetRegisterFault(141, {FaultKind::Silence});
  sim.ClearRequests();
  const int errors = gModbusErrorCount;
  bool stop = false;
  link.afterSend = [&] { stop = stop || sim.RequestCount() > CCommsManager::kAttempts; };
  {
    const CCommsManager::PatientReads patient(comms);
    const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
    EXPECT_FALSE(ReadOne(140, value));
  }
  link.afterSend = nullptr;
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{140, 2}, {140, 2}, {140, 2}, {141, 1}}));
  EXPECT_EQ(gModbusErrorCount, errors);
  sim.SetRegisterFault(141, {FaultKind::None});
}

// The user's read of a register of a pair between gaps whose other register
// fell silent: after the pair's three silent attempts the register is asked
// alone and its value shown, not "Unable to read register." for the other's
// silence. Where the silence is its own, it is asked alone and fails. Where
// another lone register's lost reply owes that length, the read waits for it.
TEST_F(DoubtCostTest, AUsersReadOfAPairBetweenGapsAsksItsRegisterAloneAfterThePairsSilence) {
  Lacking({139, 142});
  QVariant value;
  for (const int16_t reg : {int16_t{140}, int16_t{141}}) ASSERT_TRUE(ReadOne(reg, value));
  clock.Advance(1000);
  std::vector<qint64> sentMs;
  link.afterSend = [&] { sentMs.push_back(clock.PeekMs()); };
  for (const bool loneLengthOwed : {false, true})
    for (const int16_t dead : {int16_t{141}, int16_t{140}}) {
      SCOPED_TRACE(testing::Message() << "silent " << dead << (loneLengthOwed ? ", one-register length owed" : ""));
      qint64 freeMs = 0;
      if (loneLengthOwed) {
        sentMs.clear();
        sim.QueueFault({FaultKind::Silence});  // the first attempt's reply stays owed
        ASSERT_TRUE(ReadOne(kOtherLone, value));
        freeMs = sentMs.front() + OwedReplies::kOwedMs;
      }
      sim.SetRegisterFault(dead, {FaultKind::Silence});
      sim.ClearRequests();
      sentMs.clear();
      {
        const CCommsManager::WaitingReads waits(comms);
        EXPECT_EQ(ReadOne(140, value), dead != 140);
      }
      if (dead != 140) {
        EXPECT_EQ(value, QVariant(1140));
      }
      const std::vector<std::pair<int, int>> asked = Asked();
      ASSERT_GE(asked.size(), 4U);
      EXPECT_EQ(asked[3], (std::pair<int, int>{140, 1}));
      EXPECT_GE(sentMs[3], freeMs) << "asked alone while that length was owed";
      sim.SetRegisterFault(dead, {FaultKind::None});
      clock.Advance(25000);
      ASSERT_TRUE(ReadOne(140, value));
      ASSERT_TRUE(ReadOne(141, value));
    }
  link.afterSend = nullptr;
  // A stop (the window closed) during the pair's attempts ends the read
  // there: the register is not asked alone after it, and no error counts.
  sim.SetRegisterFault(141, {FaultKind::Silence});
  sim.ClearRequests();
  const int errors = gModbusErrorCount;
  bool stop = false;
  link.afterSend = [&] { stop = stop || sim.RequestCount() >= CCommsManager::kAttempts; };
  {
    const CCommsManager::WaitingReads waits(comms);
    const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
    EXPECT_FALSE(ReadOne(140, value));
  }
  link.afterSend = nullptr;
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{140, 2}, {140, 2}, {140, 2}}));
  EXPECT_EQ(gModbusErrorCount, errors);
  sim.SetRegisterFault(141, {FaultKind::None});
}

// A read nobody waits for (a window filling in its fields) of a pair between
// gaps whose register fell silent is not asked alone after the pair's
// attempts: that silence would hold the one-register length, the lone
// registers' only one, for a value no one waits on.
TEST_F(DoubtCostTest, AReadNobodyWaitsForLeavesTheLoneLengthFreeAfterAPairsSilence) {
  Lacking({139, 142});
  QVariant value;
  for (const int16_t reg : {int16_t{140}, int16_t{141}}) ASSERT_TRUE(ReadOne(reg, value));
  clock.Advance(1000);
  sim.SetRegisterFault(140, {FaultKind::Silence});
  EXPECT_FALSE(ReadOne(140, value));
  sim.SetRegisterFault(140, {FaultKind::None});
  sim.ClearRequests();
  EXPECT_TRUE(ReadOne(kLone, value));
  EXPECT_EQ(value, QVariant(1000 + kLone));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{kLone, 1}}));
}

// A pass's read of a run of three between gaps goes unanswered for the
// register in its middle, then a dump reads the run a register at a time:
// once two silences share the middle register and an end, the end is asked
// alone and answers, so the middle one alone is named, and the end is read
// at once, not after a wait for an owed length.
TEST_F(DoubtCostTest, TheEndOfAShortRunIsToldApartFromItsSilentMiddle) {
  comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
  ASSERT_TRUE(comms.OpenPort(1));
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  Lacking({262, 266});
  for (const int16_t reg : {kLone, int16_t{263}, int16_t{265}}) sim.SetReplyDelay(reg, 20);  // as on a line
  QVariant value;
  ASSERT_TRUE(ReadOne(kLone, value));
  sim.SetRegisterFault(264, {FaultKind::Silence});
  {
    const CCommsManager::Background pass(comms);
    CCommsManager::ValueArray values(3, 0);
    EXPECT_FALSE(comms.ReadRegisters(1, 263, 3, values, true));
  }
  ASSERT_TRUE(ReadOne(kLone, value));  // the unit answers others
  const qint64 start = clock.PeekMs();
  {
    const CCommsManager::PatientReads patient(comms);
    EXPECT_TRUE(ReadOne(263, value));
    EXPECT_EQ(value, QVariant(1263));
    EXPECT_FALSE(ReadOne(264, value));
    EXPECT_TRUE(ReadOne(265, value));
    EXPECT_EQ(value, QVariant(1265));
  }
  // The tell-apart read and the middle register's own attempts.
  EXPECT_LT(clock.PeekMs() - start, 8000);
  sim.SetRegisterFault(264, {FaultKind::None});
}

// A pass's reads of a pair between gaps whose replies come after their
// attempts gave up, each told later by its shape: the unit is slow, not the
// registers silent. No read of them is asked alone (that would hold the lone
// registers' length) to tell a silence apart, and the user's reads take
// their values.
TEST_F(DoubtCostTest, LateRepliesOfAPassLeaveItsRegistersNoSuspects) {
  Lacking({255, 258});
  CCommsManager::ValueArray values{0};
  QVariant value;
  sim.SetReplyDelay(kOtherLone, 400);
  sim.ClearRequests();
  for (int pass = 0; pass < 2; ++pass) {
    sim.QueueLateReply(256, 1200);
    {
      const CCommsManager::Background background(comms);
      EXPECT_FALSE(comms.ReadRegisters(1, 256, 1, values));
    }
    ASSERT_TRUE(ReadOne(kOtherLone, value));  // the late reply is heard in its wait
  }
  for (const int16_t reg : {256, 257}) {
    EXPECT_TRUE(ReadOne(reg, value)) << reg;
    EXPECT_EQ(value, QVariant(1000 + reg));
  }
  for (const auto& [first, n] : Asked()) EXPECT_FALSE(first >= 256 && first <= 257 && n == 1) << "asked alone: " << first;
}

// A register that never answers inside a long run: two of a pass's reads
// that asked it with its neighbour went unanswered. To tell the two apart
// the silent one is not asked alone, as the end of a short run would be: its
// silence would hold the one-register length, the lone registers' only one.
TEST_F(DoubtCostTest, InALongRunASuspectIsNotAskedAloneToTellItApart) {
  Lacking({12, 13});  // 0 to 11 are a run, as on a standard densitometer
  sim.SetRegisterFault(9, {FaultKind::Silence});
  CCommsManager::ValueArray values{0};
  CCommsManager::ValueArray four{0, 0, 0, 0};
  EXPECT_FALSE(PassRead(9, values));
  AnswersAnother();
  EXPECT_FALSE(PassRead(7, four));
  AnswersAnother();
  sim.ClearRequests();
  PassRead(10, values);
  for (const auto& [first, n] : Asked()) EXPECT_FALSE(first == 9 && n == 1) << "9 asked alone";
  sim.ClearRequests();
  EXPECT_TRUE(PassRead(kOtherLone, values));
  EXPECT_EQ(values[0], QVariant(1000 + kOtherLone));
}

// A pass's read of 131 (asked with 132) went unanswered: a later read of 129
// to 132 asks 129 and 130, which are read for themselves, without either
// suspect, and the silence of 131 costs them nothing.
TEST_F(DoubtCostTest, ARegisterOfAnUnansweredReadIsNotAskedBesideTheOthersOfARun) {
  sim.SetRegisterFault(131, {FaultKind::Silence});
  CCommsManager::ValueArray one{0};
  CCommsManager::ValueArray four{0, 0, 0, 0};
  EXPECT_FALSE(PassRead(131, one));
  AnswersAnother();
  sim.ClearRequests();
  EXPECT_FALSE(PassRead(129, four));
  const auto asked = Asked();
  ASSERT_FALSE(asked.empty());
  const auto [first, n] = asked.front();
  EXPECT_TRUE(first <= 129 && 130 < first + n) << "asked " << first << ", " << n;
  EXPECT_FALSE(first <= 132 && 131 < first + n) << "asked " << first << ", " << n;
}

// A read of 140, the first of a run (asked with 141: its own length is kept
// for the lone registers), goes unanswered, and 141 never answered: 141 is
// read without it, once, in a longer shape. Where 141 answers, the silence
// is 140's: 140 is not asked alone, and the lone registers' length stays
// free. Where 141 is the silent one, 140 is asked alone and answers. Where
// both are silent, the read fails as its registers', the unit still
// answering; a stop in the read of 141 sends nothing more.
TEST_F(DoubtCostTest, ASilenceBesideARegisterNeverAnsweredIsToldApartInALongerShape) {
  const struct {
    const char* name;
    std::vector<int16_t> dead;
    bool answers;
    bool stopInTheReadApart = false;
  } cases[] = {{"140 silent", {140}, false},
               {"141 silent", {141}, true},
               {"both silent", {140, 141}, false},
               {"stopped", {140}, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    comms.ClosePort();  // a line that owes nothing, a unit nothing is known of
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking({139});  // as unit type 5 lacks it
    for (const int16_t reg : c.dead) sim.SetRegisterFault(reg, {FaultKind::Silence});
    AnswersAnother();
    sim.ClearRequests();
    bool stop = false;
    if (c.stopInTheReadApart) link.afterSend = [&] { stop = stop || sim.RequestCount() > CCommsManager::kAttempts; };
    QVariant value;
    {
      const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
      EXPECT_EQ(ReadOne(140, value), c.answers);
    }
    link.afterSend = nullptr;
    EXPECT_TRUE(comms.IsAnswering(1)) << "one register's silence is not the unit's";
    if (c.answers) {
      EXPECT_EQ(value, QVariant(1140));
    } else if (c.dead.size() == 1) {
      for (const auto& [first, n] : Asked()) EXPECT_FALSE(first == 140 && n == 1) << "140 asked alone";
    }
    if (c.stopInTheReadApart) {
      EXPECT_EQ(sim.RequestCount(), CCommsManager::kAttempts + 1);
    }
    if (c.dead.size() == 1) {
      EXPECT_TRUE(ReadOne(kOtherLone, value)) << "the lone registers' length is free";
      EXPECT_EQ(value, QVariant(1000 + kOtherLone));
    }
    for (const int16_t reg : c.dead) sim.SetRegisterFault(reg, {FaultKind::None});
  }
}

// A dump waits out the owed length a lone register that never answers left,
// asking nothing else meanwhile, and asks it again: silent again, it is the
// unit's silence only if a probe goes unanswered too.
TEST_F(DoubtCostTest, ARegisterSilentAgainAfterAWaitIsTheUnitsOnlyIfAProbeIsToo) {
  enum class Case { Answering, Gone, StoppedInTheProbesWait };
  for (const Case c : {Case::Answering, Case::Gone, Case::StoppedInTheProbesWait}) {
    SCOPED_TRACE(static_cast<int>(c));
    const bool unitGone = c != Case::Answering;
    comms.ClosePort();
    ASSERT_TRUE(comms.OpenPort(1));
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    Lacking({});
    QVariant value;
    ASSERT_TRUE(ReadOne(100, value));
    sim.SetRegisterFault(kLone, {FaultKind::Silence});
    ASSERT_FALSE(ReadOne(kLone, value));
    ASSERT_TRUE(comms.IsAnswering(1));
    if (unitGone) sim.QueueFault({FaultKind::Silence}, 10000);
    sim.ClearRequests();
    bool stop = false;
    const CCommsManager::StopOn stopOn(comms, [&stop] { return stop; });
    // The stop is pressed once the probe is out.
    int sent = 0;
    if (c == Case::StoppedInTheProbesWait) link.afterSend = [&] { stop = ++sent == 4; };
    {
      const CCommsManager::PatientReads patient(comms);
      ASSERT_FALSE(ReadOne(kLone, value));
      patient.FreeLoneLength();
    }
    link.afterSend = nullptr;
    // A stop in the probe's wait says nothing of the unit.
    EXPECT_EQ(comms.IsAnswering(1), c != Case::Gone);
    // Its three attempts, then the probe.
    ASSERT_EQ(Asked().size(), 4U);
    EXPECT_EQ(Asked().back().first, 47);
    sim.ClearFaults();
    sim.SetRegisterFault(kLone, {FaultKind::None});
  }
}

// The first of a run, 321, asked with 322 to 324 in a pass that went
// unanswered, then 322 read with 323 in another that went unanswered too:
// the smaller silence explains the larger, so 321, whose only other shapes
// take in 322, is asked alone while the first read's reply is still owed.
TEST_F(DoubtCostTest, ASilenceInsideALargerOneTakesTheLargersTroubleOffTheOthers) {
  Lacking({320});
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(322, {FaultKind::Silence});
  CCommsManager::ValueArray one{0};
  CCommsManager::ValueArray four{0, 0, 0, 0};
  EXPECT_FALSE(PassRead(321, four));
  clock.Advance(100);
  EXPECT_FALSE(PassRead(322, one));
  clock.Advance(1000);
  sim.ClearRequests();
  EXPECT_TRUE(PassRead(321, one));
  EXPECT_EQ(one[0], QVariant(1321));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{321, 1}}));
}

// A pass reads 9, silent, with 10; then passes read 8 and 9: asked in parts,
// 8's answers and 9's shape hears nothing. That is a silence of 9's shape, though the unit answered
// the read's other part: 9 is told apart and singled out, not asked in a
// new length each pass (each left owed 20 s, till every length around 8 is).
TEST_F(DoubtCostTest, ASilentPartOfAReadTheUnitAnsweredIsASilence) {
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(9, {FaultKind::Silence});
  // First read with 10, which the unit has not answered yet.
  CCommsManager::ValueArray one{0};
  EXPECT_FALSE(PassRead(9, one));
  CCommsManager::ValueArray two{0, 0};
  std::set<int> lengths;
  for (int pass = 0; pass < 20; ++pass) {
    clock.Advance(1000);
    sim.ClearRequests();
    EXPECT_FALSE(PassRead(8, two));
    for (const auto& [first, n] : Asked())
      if (first <= 9 && 9 < first + n) lengths.insert(n);
  }
  EXPECT_LE(lengths.size(), 3U);
}

// A pass reads 14 to 16, the first of a run, and hears only another
// address's frame: nothing of the unit, as in a silence. 14 is then in
// trouble, so its own read is not asked alone while that reply is owed (its
// fault would hold the length the lone registers need).
TEST_F(DoubtCostTest, AFrameFromAnotherAddressPutsTheReadsRegistersInTrouble) {
  Lacking({13});
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(14, {FaultKind::OtherAddress});
  CCommsManager::ValueArray three{0, 0, 0};
  EXPECT_FALSE(PassRead(14, three));
  sim.ClearRequests();
  CCommsManager::ValueArray one{0};
  EXPECT_FALSE(PassRead(14, one));
  for (const auto& asked : Asked()) EXPECT_NE(asked, (std::pair<int, int>{14, 1}));
  EXPECT_TRUE(PassRead(kLone, one)) << "the lone registers' length is free";
  EXPECT_EQ(one[0], QVariant(1000 + kLone));
}

// A pass's first read, of a register the unit never answered, hears nothing
// while the unit was not heard lately: the pass asks its next read, which
// tells whose the silence is as a probe would (a second such silence ends
// the pass: `ModbusSilenceTest.ARegisterThatNeverAnswersIsNoSilentUnit`).
TEST_F(DoubtCostTest, APassAsksOnAfterASilenceOfARegisterNeverAnswered) {
  QVariant value;
  ASSERT_TRUE(ReadOne(100, value));
  sim.SetRegisterFault(kLone, {FaultKind::Silence});
  clock.Advance(OwedReplies::kOwedMs + 1000);
  CCommsManager::ValueArray one{0};
  const CCommsManager::Background pass(comms);
  EXPECT_FALSE(comms.ReadRegisters(1, kLone, 1, one));
  EXPECT_TRUE(comms.ReadRegisters(1, 100, 1, one));
  EXPECT_EQ(one[0], QVariant(1100));
}

// 192, the first of a run of five between gaps, never answers; reads of it
// in two, three and four registers went unanswered. The next read of 192
// tells 193 apart first, but no longer shape of 193 is free without 192: a
// read taking 192 in would be silent again, tell nothing, and leave one more
// length owed. 192 is asked alone, and a read of five elsewhere keeps its
// own shape.
TEST_F(DoubtCostTest, AReadTellingRegistersApartNeverAsksTheOneItTellsThemFrom) {
  Lacking({191, 197});
  sim.SetRegisterFault(192, {FaultKind::Silence});
  CCommsManager::ValueArray one{0};
  CCommsManager::ValueArray four{0, 0, 0, 0};
  EXPECT_FALSE(PassRead(192, one));
  EXPECT_FALSE(PassRead(192, one));
  EXPECT_FALSE(comms.ReadRegisters(1, 192, 4, four, true));
  AnswersAnother();
  sim.ClearRequests();
  EXPECT_FALSE(PassRead(192, one));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{192, 1}}));
  sim.ClearRequests();
  CCommsManager::ValueArray five{0, 0, 0, 0, 0};
  ASSERT_TRUE(PassRead(100, five));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{100, 5}}));
  EXPECT_EQ(five[4], QVariant(1104));
}

// A pass's read of 192 (asked with 193) went unanswered, and the next pass
// begins with 192 again, nothing heard of the unit since. Asked again at
// once, 192 would take another length each pass (192 to 194, then 192 to
// 195) until the others of its run had none left. A probe first tells that
// the unit answers; then 193 is read without 192, answers, and 192's
// silence is its own: not asked again while its read's reply is owed.
TEST_F(DoubtCostTest, ASilenceWithNothingHeardSinceIsToldApartAfterAProbe) {
  Lacking({191, 197});
  sim.SetRegisterFault(192, {FaultKind::Silence});
  CCommsManager::ValueArray one{0};
  EXPECT_FALSE(PassRead(192, one));
  ASSERT_EQ(Asked(), (std::vector<std::pair<int, int>>{{192, 2}}));
  for (int pass = 0; pass < 3; ++pass) {
    clock.Advance(1000);
    sim.ClearRequests();
    EXPECT_FALSE(PassRead(192, one));
    for (const auto& [first, n] : Asked()) EXPECT_FALSE(first <= 192 && 192 < first + n) << "pass " << pass;
    ASSERT_TRUE(PassRead(193, one));
    EXPECT_EQ(one[0], QVariant(1193));
  }
  EXPECT_TRUE(comms.IsAnswering(1));
}

// 263 to 265 between gaps; a pass's read of 265 (asked with the whole run)
// went unanswered, and nothing was heard since. The next pass's probe is
// answered: the silence may be 263's or 264's, which the unit never
// answered; they are read without 265 and are silent too, and 265, whose
// every longer shape takes 264 in, is asked alone and answers.
TEST_F(DoubtCostTest, AProbesAnswerLetsTheEndOfAShortRunBeAskedAloneToTell) {
  Lacking({262, 266});
  sim.SetRegisterFault(264, {FaultKind::Silence});
  CCommsManager::ValueArray one{0};
  EXPECT_FALSE(PassRead(265, one));
  clock.Advance(1000);
  sim.ClearRequests();
  ASSERT_TRUE(PassRead(265, one));
  EXPECT_EQ(one[0], QVariant(1265));
  EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{47, 2}, {263, 2}, {265, 1}}));
}

// 425 never answers; reads of 423 to 427 and 421 to 428 went unanswered, so
// 422 to 428 are suspects. A pass's read of 424 reads the others first, each
// in a shape without 424 (423 with 422, not with 424): they answer but 425,
// whose silence is then its own, and 424 is read without it.
TEST_F(DoubtCostTest, ARegisterToldApartIsReadInAShapeWithoutTheWantedOnes) {
  sim.SetRegisterFault(425, {FaultKind::Silence});
  CCommsManager::ValueArray five(5, QVariant(0));
  CCommsManager::ValueArray eight(8, QVariant(0));
  EXPECT_FALSE(comms.ReadRegisters(1, 423, 5, five, true));
  EXPECT_FALSE(comms.ReadRegisters(1, 421, 8, eight, true));
  AnswersAnother();
  sim.ClearRequests();
  CCommsManager::ValueArray one{0};
  ASSERT_TRUE(PassRead(424, one));
  EXPECT_EQ(one[0], QVariant(1424));
  ASSERT_FALSE(Asked().empty());
  EXPECT_EQ(Asked().front(), (std::pair<int, int>{422, 2}));
  for (const auto& [first, n] : Asked()) EXPECT_FALSE(first <= 424 && 425 < first + n) << first << ", " << n;
}
