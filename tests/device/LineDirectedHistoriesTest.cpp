// Directed line histories: small histories built by hand on the model line
// (tests/support/ModelLine.h), each fault scripted for the request it
// strikes (a read-back's requests among them), checked as the seeded
// histories are (LineHistory): a value taken comes from a reply to its own
// transaction's requests, a write reported done reached the unit, on a clean
// line every transaction is answered at its first attempt, every frame sent
// is a whole request, every attempt of a transaction sends its bytes, and a
// write the unit carried out is reported done unless its every echo and
// read-back was lost or in doubt.
#include <gtest/gtest.h>

#include "base/Codes.h"
#include "support/LineHistory.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"

namespace {

using Fault = ModelLine::Fault;
using Scripted = ModelLine::Scripted;

struct DirectedLine {
  bool words16 = false;
  bool gateway = false;
};

// One unit at address 1 with every register, answering in 20 ms, on a
// direct line or behind a gateway of 20 ms each way that hands frames over whole.
LinePlan DirectedPlan(const DirectedLine& line, bool clean) {
  LinePlan plan;
  plan.seed = 1;
  plan.clean = clean;
  ModelLine::Unit unit;
  unit.words16 = line.words16;
  unit.jitterUs = 0;
  plan.units.push_back(unit);
  plan.gateway.on = line.gateway;
  plan.gateway.minUs = plan.gateway.maxUs = 20000;
  plan.gateway.gapAfterFrame = false;
  plan.text = std::string("directed: ") + (line.words16 ? "16-bit words" : "32-bit registers") +
              (line.gateway ? " behind a gateway" : " on a direct line");
  return plan;
}

constexpr DirectedLine kLines[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// Registers the unit type of the directed plan has (so a read-back may be
// asked in another length), one alone and three in a row.
struct Written {
  int16_t reg;
  int16_t n;
};
constexpr Written kWritten[] = {{16, 1}, {150, 3}};

CCommsManager::ValueArray Values(ModelLine& line, int16_t n) {
  CCommsManager::ValueArray values;
  for (int i = 0; i < n; ++i) values.push_back(line.FreshValue());
  return values;
}

std::string RowText(const DirectedLine& l, const char* what, qint64 ms) {
  return std::string(l.words16 ? "16-bit words" : "32-bit registers") +
         (l.gateway ? " behind a gateway, " : " direct, ") + what + " " + std::to_string(ms) + " ms";
}

class LineDirectedHistoriesTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
  }
};

}  // namespace

// A write whose first echo was held while its retry was answered, then a
// write of the same register whose every request is lost: the held echo
// says nothing of the second write, which is done only if the unit holds its value.
TEST_F(LineDirectedHistoriesTest, HeldEchoNeverConfirmsALaterWriteOfTheSameRegister) {
  for (const DirectedLine& l : kLines)
    for (const qint64 holdUs : {1200000LL, 1500000LL, 2000000LL, 2600000LL}) {
      const LinePlan plan = DirectedPlan(l, false);
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      history.Line().Script({Fault::Hold, holdUs});
      history.Line().Script({});
      history.Write(1, 100, {111});
      for (int k = 0; k < CCommsManager::kAttempts; ++k) history.Line().Script({Fault::DropRequest});
      history.Write(1, 100, {222});
      EXPECT_TRUE(history.Failure().empty()) << history.Failure() << "held " << holdUs / 1000 << " ms";
    }
}

// A read of the most registers a request may ask, its reply held while the
// retry is answered, then a read of as many other registers whose first
// request is lost: it never takes the held reply's values.
TEST_F(LineDirectedHistoriesTest, ReadOfTheMostRegistersNeverTakesAnEarlierReadsHeldReply) {
  const int16_t most = CCommsManager::kMaxValuesPerRequest;
  for (const DirectedLine& l : kLines)
    for (const qint64 holdUs : {1500000LL, 2000000LL, 2500000LL, 3000000LL, 4000000LL}) {
      const LinePlan plan = DirectedPlan(l, false);
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      history.Line().Script({Fault::Hold, holdUs});
      history.Read(1, 100, most);
      history.Line().Script({Fault::DropRequest});
      history.Read(1, 300, most);
      history.Read(1, 100, most);
      EXPECT_TRUE(history.Failure().empty()) << history.Failure() << "held " << holdUs / 1000 << " ms";
    }
}

// Noise on a reply's byte count, while a reply of another length is owed:
// neither the damaged reply nor the owed one gives another read its values.
TEST_F(LineDirectedHistoriesTest, NoiseOnAReplysByteCountGivesNoReadAnotherReadsValues) {
  for (const DirectedLine& l : kLines)
    for (const uint8_t mask : {0x01, 0x02, 0x04, 0x08, 0x0C, 0x10, 0x18, 0x20, 0x80, 0xFF})
      for (const bool owed : {false, true}) {
        const LinePlan plan = DirectedPlan(l, false);
        LineHistory history(plan);
        ASSERT_TRUE(history.Connect()) << history.Failure();
        if (owed) history.Line().Script({Fault::Hold, 1800000});
        history.Read(1, 10, 4);
        history.Line().Script({Fault::Damage, 0, 2, mask});
        history.Read(1, 20, 2);
        history.Read(1, 30, 4);
        history.Read(1, 40, 2);
        history.Read(1, 50, 3);
        EXPECT_TRUE(history.Failure().empty()) << history.Failure() << "byte count xor " << int{mask} << (owed ? ", a reply owed" : "");
      }
}

// Behind a gateway that hands a long reply over in two pieces, the rest
// once the frame has crossed the line: a gap longer than the byte time-out
// but shorter than the frame takes on the wire. A clean line: every read
// answered at its first attempt.
TEST_F(LineDirectedHistoriesTest, LongReplySplitByAGatewayIsAnsweredAtTheFirstAttempt) {
  for (const bool words16 : {false, true}) {
    const LinePlan plan = DirectedPlan({words16, true}, true);
    LineHistory history(plan);
    ASSERT_TRUE(history.Connect()) << history.Failure();
    for (int16_t n = 55; n <= CCommsManager::kMaxValuesPerRequest; ++n)
      for (const qsizetype cut : {1, 3, 6}) {
        // The rest of the frame takes longer on the wire than the byte time-out.
        ASSERT_GT((4 * n + 5 - cut) * ModelLine::kCharacterUs, 1000LL * CCommsManager::kByteTimeoutMs);
        history.Line().Script({Fault::None, 0, -1, 0, cut});
        history.Read(1, static_cast<int16_t>(100 + n), n);
      }
    EXPECT_TRUE(history.Failure().empty()) << history.Failure() << (words16 ? "16-bit words" : "32-bit registers");
  }
}

// A write whose first echo was held while its retry was answered, then, 2 s
// later, a write of the same registers whose first request is lost: the held
// echo, if it comes during the second write, is in doubt, so the second write
// is read back; its next attempt sends the write itself, and it is done with
// the unit holding its values, however long the echo is held.
TEST_F(LineDirectedHistoriesTest, AWriteAfterAHeldEchoIsWrittenByItsNextAttempt) {
  for (const DirectedLine& l : kLines)
    for (const Written w : kWritten)
      for (const qint64 holdMs : {1500, 4000, 10000, 19500}) {
        const LinePlan plan = DirectedPlan(l, false);
        LineHistory history(plan);
        ASSERT_TRUE(history.Connect()) << history.Failure();
        history.Line().Script({Fault::Hold, 1000 * holdMs});
        history.Line().Script({});
        EXPECT_TRUE(history.Write(1, w.reg, Values(history.Line(), w.n)));
        history.Clock().Advance(2000);
        history.Line().Script({Fault::DropRequest});
        EXPECT_TRUE(history.Write(1, w.reg, Values(history.Line(), w.n)));
        EXPECT_TRUE(history.Failure().empty())
            << history.Failure() << RowText(l, "echo held", holdMs) << ", " << w.n << " register(s)";
      }
}

// A write whose echo may be an earlier write's is read back; the read-back's
// first reply is held past its retry, so it comes during the write's next
// attempt: it answers the read-back, never the write, and the write's
// attempts after it send the write.
TEST_F(LineDirectedHistoriesTest, AReadBacksLateReplyIsNoReplyToTheWritesNextAttempt) {
  for (const DirectedLine& l : kLines) {
    const LinePlan plan = DirectedPlan(l, false);
    LineHistory history(plan);
    ASSERT_TRUE(history.Connect()) << history.Failure();
    history.Line().Script({Fault::Hold, 4000000});
    history.Line().Script({});
    EXPECT_TRUE(history.Write(1, 146, Values(history.Line(), 1)));
    history.Clock().Advance(2000);
    // The write's first request lost (the held echo comes meanwhile), the
    // read-back's first reply held 1.5 s, its retry answered; the write's
    // second request lost, its third answered, and read back again.
    for (const ModelLine::Scripted scripted :
         {ModelLine::Scripted{Fault::DropRequest}, ModelLine::Scripted{Fault::Hold, 1500000}, ModelLine::Scripted{},
          ModelLine::Scripted{Fault::DropRequest}})
      history.Line().Script(scripted);
    EXPECT_TRUE(history.Write(1, 146, Values(history.Line(), 1)));
    EXPECT_TRUE(history.Failure().empty()) << history.Failure() << RowText(l, "read-back held", 1500);
  }
}

// An echo held longer than a read's reply is owed (20 s) comes during a later
// write of the same registers whose every request is lost: it confirms
// nothing, and the write, read back, is not done.
TEST_F(LineDirectedHistoriesTest, AnEchoHeldPastTwentySecondsConfirmsNoLaterWrite) {
  for (const DirectedLine& l : kLines)
    for (const Written w : kWritten)
      for (const qint64 holdMs : {21000, 25000}) {
        const LinePlan plan = DirectedPlan(l, false);
        LineHistory history(plan);
        ASSERT_TRUE(history.Connect()) << history.Failure();
        const qint64 startMs = history.Clock().PeekMs();
        history.Line().Script({Fault::Hold, 1000 * holdMs});
        history.Line().Script({});
        EXPECT_TRUE(history.Write(1, w.reg, Values(history.Line(), w.n)));
        // The second write's first attempt listens when the echo comes.
        history.Clock().Advance(startMs + holdMs - 500 - history.Clock().PeekMs());
        for (const Fault f : {Fault::DropRequest, Fault::None, Fault::DropRequest, Fault::DropRequest})
          history.Line().Script({f});
        EXPECT_FALSE(history.Write(1, w.reg, Values(history.Line(), w.n)));
        EXPECT_TRUE(history.Failure().empty())
            << history.Failure() << RowText(l, "echo held", holdMs) << ", " << w.n << " register(s)";
      }
}

// A write of three registers whose first value the unit holds already (an
// earlier write's, its echo held), its first request lost: the read-back
// finds the first value written but not the others, so the write is not
// done by it.
TEST_F(LineDirectedHistoriesTest, AReadBackComparesEveryRegisterWritten) {
  for (const DirectedLine& l : kLines)
    for (const int differs : {1, 2}) {
      const LinePlan plan = DirectedPlan(l, false);
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      CCommsManager::ValueArray values = Values(history.Line(), 3);
      history.Line().Script({Fault::Hold, 4000000});
      history.Line().Script({});
      EXPECT_TRUE(history.Write(1, 150, values));
      history.Clock().Advance(2000);
      values[differs] = history.Line().FreshValue();
      for (const Fault f : {Fault::DropRequest, Fault::None, Fault::DropRequest, Fault::DropRequest})
        history.Line().Script({f});
      EXPECT_FALSE(history.Write(1, 150, values));
      EXPECT_TRUE(history.Failure().empty())
          << history.Failure() << RowText(l, "echo held", 4000) << ", register " << 150 + differs << " differs";
    }
}

// A read refused with exception 04 or 06 at its first attempt while another
// read's reply is owed (the refusal may be that one's, so it is not taken):
// its clean retry gives it its values.
TEST_F(LineDirectedHistoriesTest, AReadRefusedOnceWhileAnotherIsOwedTakesItsRetrysValues) {
  for (const DirectedLine& l : kLines)
    for (const Fault refusal : {Fault::Exception04, Fault::Exception06}) {
      const LinePlan plan = DirectedPlan(l, false);
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      history.Line().Script({Fault::Hold, 3000000});
      EXPECT_TRUE(history.Read(1, 150, 4));
      history.Line().Script({refusal});
      EXPECT_TRUE(history.Read(1, 160, 2));
      EXPECT_TRUE(history.Failure().empty()) << history.Failure() << RowText(l, ModelLine::FaultName(refusal), 3000);
    }
}

// Another read's refusal (04 or 06), held, comes while a read's first reply
// is held too: the refusal may be either's, so it is not taken, and that
// read takes its own values when they come. Taken, it would leave the read's
// next attempt's reply unowed, for a later read of its length to take.
TEST_F(LineDirectedHistoriesTest, AnotherReadsHeldRefusalIsNotTakenForThisOnes) {
  for (const DirectedLine& l : kLines)
    for (const uint8_t code : {4, 6}) {
      const LinePlan plan = DirectedPlan(l, false);
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      history.Line().Script({Fault::Hold, 1500000, -1, 0, 0, code});
      EXPECT_TRUE(history.Read(1, 150, 4));
      history.Line().Script({Fault::Hold, 1200000});
      history.Line().Script({Fault::Hold, 1500000});
      EXPECT_TRUE(history.Read(1, 160, 2));
      history.Line().Script({Fault::DropRequest});
      history.Read(1, 170, 2);
      EXPECT_TRUE(history.Failure().empty())
          << history.Failure() << RowText(l, "refusal held", 1500) << ", code " << int{code};
    }
}

// A unit turned slower than the reply wait owes the reply to a read's retry
// when a register alone between registers the unit type lacks is read: that
// read listens while the unit may still send the owed reply, and is asked
// once it has come.
TEST_F(LineDirectedHistoriesTest, ARegisterAloneBetweenGapsIsAskedOnceASlowUnitsOwedReplyHasCome) {
  for (const DirectedLine& l : kLines) {
    LinePlan plan = DirectedPlan(l, false);
    plan.units.front().slowFromUs = 1000000;
    plan.units.front().slowUs = 1200000;
    LineHistory history(plan);
    ASSERT_TRUE(history.Connect()) << history.Failure();
    history.Clock().Advance(1000);
    EXPECT_TRUE(history.Read(1, 150, static_cast<int16_t>(1)));
    EXPECT_TRUE(history.Read(1, 53, 1)) << "register 53 alone between gaps";
    EXPECT_TRUE(history.Failure().empty()) << history.Failure() << RowText(l, "slow", 1200);
  }
}

// The byte-order probe asked again while the unit owes a read's reply of a
// length whose reply could pass for the probe's (the register editor asks it
// after the register size is written): before the unit's register size is
// known, a reply of either size may answer it, so it is asked in a length
// no owed reply can have, takes its own reply at its first attempt, and
// finds the register size the unit counts in.
TEST_F(LineDirectedHistoriesTest, TheByteOrderProbeIsAskedInALengthNoOwedReplyHas) {
  for (const DirectedLine& l : kLines) {
    const LinePlan plan = DirectedPlan(l, false);
    LineHistory history(plan);
    ASSERT_TRUE(history.Connect()) << history.Failure();
    CCommsManager& comms = gCommsManager();
    const uint8_t size = comms.GetDeviceRegSize();
    // A read of one register, its first reply held: 4 bytes from a unit of
    // 32-bit registers, as a unit of words answers two words.
    history.Line().Script({Fault::Hold, 1500000});
    EXPECT_TRUE(history.Read(1, l.words16 ? 160 : 150, static_cast<int16_t>(l.words16 ? 2 : 1)));
    // The probe's reply comes after the held one.
    history.Line().Script({Fault::Hold, 700000});
    const size_t before = history.Line().Requests().size();
    EXPECT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    EXPECT_EQ(history.Line().Requests().size() - before, 1) << RowText(l, "held", 1500);
    EXPECT_EQ(comms.GetDeviceRegSize(), size);
    EXPECT_TRUE(history.Failure().empty()) << history.Failure();
  }
}

// The register size written (as the register editor writes it) while the
// main window's poll of 256-257 owes its reply: held 3.3 to 4.2 s, or its
// request lost just before. The byte-order read is asked (after waiting
// for a free shape where none is left), finds the size the unit turned to,
// the write's read-back shows what the unit holds, and the next read of a
// register is asked and answered.
TEST_F(LineDirectedHistoriesTest, TheByteOrderReadAfterASizeWriteIsAskedWhileThePollsReplyIsOwed) {
  const struct {
    const char* name;
    ModelLine::Scripted poll;
  } owed[] = {{"the poll's reply held 3.3 s", {Fault::Hold, 3300000}},
              {"the poll's reply held 4.2 s", {Fault::Hold, 4200000}},
              {"the poll's request lost", {Fault::DropRequest}}};
  for (const bool words16 : {false, true})
    for (const auto& o : owed) {
      LinePlan plan = DirectedPlan({words16, false}, false);
      plan.unitType = kUnitTR21Standard;
      plan.units.front().settings = true;
      LineHistory history(plan);
      ASSERT_TRUE(history.Connect()) << history.Failure();
      CCommsManager& comms = gCommsManager();
      SCOPED_TRACE(std::string(o.name) + (words16 ? ", 16-bit words" : ", 32-bit registers"));
      // The main window's poll: one attempt a pass.
      const auto poll = [&] {
        const CCommsManager::Background pass(comms);
        return history.Read(1, 256, 2, true);
      };
      EXPECT_TRUE(poll());
      history.Line().Script(o.poll);
      poll();
      history.Clock().Advance(300);
      EXPECT_TRUE(history.Write(1, 48, {QVariant(words16 ? -1 : 0)}));
      const size_t before = history.Line().Requests().size();
      EXPECT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
      EXPECT_GT(history.Line().Requests().size(), before) << "the byte-order read asked";
      EXPECT_EQ(comms.GetDeviceRegSize(), words16 ? 1 : 0);
      EXPECT_TRUE(history.Read(1, 48, 1)) << "the write's read-back";
      const size_t beforeRead = history.Line().Requests().size();
      EXPECT_TRUE(history.Read(1, 140, 1));
      EXPECT_GT(history.Line().Requests().size(), beforeRead) << "the read of 140 asked";
      EXPECT_TRUE(history.Failure().empty()) << history.Failure();
    }
}
