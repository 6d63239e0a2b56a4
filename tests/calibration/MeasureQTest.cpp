/*
 * Tests MeasureQ and MeasureQValue. They request a measurement by setting bit 0x08 in the fix word
 * of register 22, poll that word until the unit clears the bit, and read the result from register
 * 265. They then write the word back without the bit and pause about two seconds. MeasureQValue
 * returns nullopt when no result is had, while MeasureQ turns that into 0. A fake clock lets the
 * 30 s timeout and the midnight case run without real waiting, and the fixture starts the word at
 * 0x05 so the fixes kept through the request can be seen.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Globals.h"
#include "calibration/FakeUnit.h"
#include "calibration/MeasureQ.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

namespace {

class MeasureQTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    unit.SetBits(0x05);
    unit.Set(265, 2150.5);
  }
  // The time of day as seconds since the call began.
  double Since(double t) const { return t - start; }
  // Milliseconds since Begin on the monotonic clock, which keeps counting across midnight where
  // the time of day wraps.
  int Elapsed() const { return static_cast<int>(Clock::MonotonicMs() - startMs); }
  void Begin() {
    start = Clock::Timer();
    startMs = Clock::MonotonicMs();
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0, 500)), 100};
  FakeUnit unit;
  double start = 0;
  qint64 startMs = 0;
};

TEST_F(MeasureQTest, UnitThatAnswersAtOnceIsReadRightAfterTheRequest) {
  // The hook clears 0x08 as soon as the request is written, imitating a unit that answers at once.
  unit.afterWrite = [this](int16_t reg, const QVariant& value) {
    if (reg == 22 && (value.toInt() & 0x08)) unit.SetBits(static_cast<int16_t>(value.toInt() & ~0x08));
  };
  Begin();
  EXPECT_FLOAT_EQ(MeasureQ(), 2150.5F);
  // The reads are the word before the request, one poll finding the bit clear, the result, and a
  // final read of the word before clearing.
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{22, 22, 265, 22}));
  const auto writes = unit.Writes();
  ASSERT_EQ(writes.size(), 2);
  EXPECT_EQ(writes[0].value.toInt(), 0x0D);
  EXPECT_EQ(writes[1].value.toInt(), 0x05) << "fixes survive, the request is cleared";
  // The result is read within half a second of the start.
  EXPECT_LT(Since(unit.log[2].time), 0.5);
  EXPECT_GE(Elapsed(), 2000) << "the closing pause";
  EXPECT_LT(Elapsed(), 2500);
}

TEST_F(MeasureQTest, SimulationReadsTheResultAtTheFirstPollAfterFiveSeconds) {
  gSimulationMode = true;
  Begin();
  EXPECT_FLOAT_EQ(MeasureQ(), 2150.5F);
  double q265 = -1;
  int polls = 0;
  for (const FakeUnit::Access& a : unit.log) {
    if (!a.write && a.reg == 265) q265 = Since(a.time);
    // Counts the polls of the word before the result is read; that read comes between 5 and 6 s.
    if (!a.write && a.reg == 22 && q265 < 0) ++polls;
  }
  EXPECT_GT(q265, 5.0);
  EXPECT_LE(q265, 6.0);
  EXPECT_EQ(polls, 1 + 1 + 6) << "the request, the poll right after it, then one a whole second";
  EXPECT_EQ(unit.Bits(), 0x05);
}

TEST_F(MeasureQTest, RequestThatNeverEndsTimesOutAfterThirtySecondsAndIsCleared) {
  Begin();
  EXPECT_EQ(MeasureQValue(), std::nullopt);
  const std::vector<int16_t> reads = unit.ReadRegisters();
  EXPECT_EQ(std::count(reads.begin(), reads.end(), 265), 0);
  // The last three log entries are the final poll, the read of the word before clearing and the
  // clearing write, so the third from last is the final poll.
  const double lastPoll = Since(unit.log[unit.log.size() - 3].time);
  EXPECT_GT(lastPoll, 30.0);
  EXPECT_LE(lastPoll, 31.0);
  EXPECT_GE(Elapsed(), 32000) << "about 31 s and the 2 s pause";
  EXPECT_LT(Elapsed(), 34000);
  EXPECT_EQ(unit.Bits(), 0x05);
}

// Same timeout as above, with MeasureQ reporting it as 0.
TEST_F(MeasureQTest, TimeOutGivesZeroToCallersThatTakeZeroAsNoResult) { EXPECT_EQ(MeasureQ(), 0.0F); }

TEST_F(MeasureQTest, UnitReportingZeroIsAResultInside) {
  // Zero from register 265 is a real result, so MeasureQValue returns 0, not nullopt.
  unit.Set(265, 0.0);
  unit.afterWrite = [this](int16_t reg, const QVariant&) {
    if (reg == 22) unit.SetBits(static_cast<int16_t>(unit.Bits() & ~0x08));
  };
  EXPECT_EQ(MeasureQValue(), 0.0F);
}

TEST_F(MeasureQTest, FailedResultReadStillClearsTheRequestAndPauses) {
  unit.failingReads.insert(265);
  unit.afterWrite = [this](int16_t reg, const QVariant& value) {
    if (reg == 22 && (value.toInt() & 0x08)) unit.SetBits(static_cast<int16_t>(value.toInt() & ~0x08));
  };
  Begin();
  EXPECT_EQ(MeasureQValue(), std::nullopt);
  EXPECT_EQ(unit.ReadRegisters().back(), 22);
  EXPECT_EQ(unit.Writes().back().value.toInt(), 0x05);
  EXPECT_GE(Elapsed(), 2000);
}

TEST_F(MeasureQTest, UnreadableFixWordStartsNoRequestAndWritesNothing) {
  unit.failingReads.insert(22);
  // The word is read once before the request and once more for the clearing step; with both reads
  // failing, nothing is written.
  EXPECT_EQ(MeasureQ(), 0.0F);
  EXPECT_TRUE(unit.Writes().empty());
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{22, 22}));
}

TEST_F(MeasureQTest, NoSlaveAddressMakesNoRequestButStillClears) {
  unit.address = kSlaveErrPortNotOpen;
  unit.SetBits(0x0D);  // a request left over
  Begin();
  // Without an address no request is made, but the left-over 0x08 is still cleared and the pause
  // kept.
  EXPECT_EQ(MeasureQ(), 0.0F);
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{22}));
  EXPECT_EQ(unit.Bits(), 0x05);
  EXPECT_GE(Elapsed(), 2000);
  EXPECT_FALSE(gAbortRequested);
}

TEST_F(MeasureQTest, TimeOutRestartsWhenMidnightPasses) {
  // Ten seconds before midnight the time of day wraps and the timeout starts over, so the call
  // lasts about 10 + 30 s plus the 2 s pause.
  clock.SetTimeOfDay(QTime(23, 59, 50));
  Begin();
  EXPECT_EQ(MeasureQValue(), std::nullopt);
  // 10 s before midnight, then a full 30 s after it.
  EXPECT_GE(Elapsed(), 40000 + 2000);
  EXPECT_LT(Elapsed(), 43000 + 2000);
}

}  // namespace
