// Directed line histories: small histories built by hand on the model line
// (tests/support/ModelLine.h), each fault scripted for the request it
// strikes, checked as the seeded histories are (LineHistory): a value taken
// comes from a reply to its own transaction's requests, a write reported
// done reached the unit, and on a clean line every transaction is answered
// at its first attempt.
#include <gtest/gtest.h>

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
