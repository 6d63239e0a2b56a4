/*
 * Checks the Q measurement, which PressQButton starts or cancels and which StepQMeasurement and
 * FinishQMeasurement carry through, on a simulated instrument. After each call the tests read the
 * shared globals gQMeasurementActive, gQStartTime, gLastTickTime and gBusy. A first press while
 * nothing is active starts a measurement. A press while one is active cancels it. StepQMeasurement
 * is polled and returns whether the measurement finished, plus an optional result text;
 * FinishQMeasurement turns the text shown into the final one. Tests steer each outcome by changing
 * registers 256, 22 and 265 on the simulator, and the second fixture covers the database-backed
 * simulation.
 */
#include <gtest/gtest.h>

#include "device/CCommsManager.h"
#include "live/QMeasurement.h"
#include "platform/Clock.h"
#include "support/FakeClock.h"
#include "tests/app/GuardFixture.h"
#include "tests/live/DiagnosticsFixture.h"

namespace {

const QString kNotInLock = QStringLiteral("Q cannot be measured when the transducer is not in lock.");

// A densitometer on the simulated instrument, in lock with its diagnostics on.
class QMeasurementTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit({.unitType = kUnitFQ11, .softwareVersion = QStringLiteral("V1.12")});
    // In register 256, bit 0 means in lock (0x2 alone is refused) and bit 1 means diagnostics on
    // (0x1 counts as diagnostics ended).
    sim.SetRegister(1, 256, 0x3);
    // Bit 0x8 of register 22 is the request: a start sets it (0x100 to 0x108) and a cancel or
    // finish clears it.
    sim.SetRegister(1, 22, 0x100);
    clock.SetStep(0);  // the time of day moves only when a test says
  }
  // okPresses counts calls of the callback PressQButton is given; a successful start calls it
  // once.
  QMeasurementTexts Press() {
    ++presses;
    return PressQButton([this] { ++okPresses; });
  }
  QPollStep Step(QTime at) {
    clock.SetTimeOfDay(at);
    // The lambda is the value source the step draws on in simulation; real-unit steps here need
    // only its presence.
    return StepQMeasurement([] { return 0.0; });
  }
  int presses = 0;
  int okPresses = 0;
};

TEST_F(QMeasurementTest, StartSetsTheRequestAndPausesTheLiveView) {
  clock.SetTimeOfDay(QTime(10, 0, 7, 600));
  const QMeasurementTexts t = Press();
  EXPECT_EQ(t.result, QString("Calculating..."));
  EXPECT_EQ(t.liveFrame, QString("(Paused)"));
  EXPECT_EQ(sim.Register(1, 22), 0x108);
  EXPECT_TRUE(gQMeasurementActive);
  // Start time is whole seconds since midnight: 10:00:07.600 gives 36007, dropping the 600 ms.
  EXPECT_EQ(gQStartTime, 10 * 3600 + 7);
  EXPECT_EQ(gLastTickTime, gQStartTime);
  EXPECT_EQ(okPresses, 1);
  EXPECT_FALSE(gBusy);
}

TEST_F(QMeasurementTest, NotInLockRefusesAndWritesNothing) {
  sim.SetRegister(1, 256, 0x2);
  const QMeasurementTexts t = Press();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0].text, kNotInLock);
  EXPECT_EQ(dialogs.messages[0].title, "General Error");
  // A refusal leaves both texts unset, not empty, and register 22 is never written.
  EXPECT_FALSE(t.result);
  EXPECT_FALSE(t.liveFrame);
  EXPECT_EQ(WritesOf(22), 0);
  EXPECT_FALSE(gQMeasurementActive);
  EXPECT_FALSE(gBusy);
}

TEST_F(QMeasurementTest, CancelReleasesTheRequestAndWaitsAtMostTenSecondsForTheUnit) {
  Press();
  clock.SetStep(250);
  // The unit keeps its diagnostics on: the wait gives up after 10 s by the clock.
  const qint64 before = Clock::MonotonicMs();
  const QMeasurementTexts t = Press();
  const qint64 waited = Clock::MonotonicMs() - before;
  // SetStep(250) makes the fake clock advance as it is read, so the 10 s cancel wait ends by the
  // clock. The 5000 ms upper bound only allows for slack.
  EXPECT_GE(waited, kCancelWaitMs);
  EXPECT_LT(waited, kCancelWaitMs + 5000);
  EXPECT_EQ(sim.Register(1, 22), 0x100);
  EXPECT_EQ(t.result, QString(""));
  EXPECT_EQ(t.liveFrame, QString("Live"));
  EXPECT_FALSE(gQMeasurementActive);

  // A unit that ends its diagnostics is read once.
  Press();
  sim.SetRegister(1, 256, 0x1);
  sim.ClearRequests();
  Press();
  // Once status reports diagnostics off, the cancel stops after a single read of 256.
  EXPECT_EQ(ReadsOf(256), 1);
  EXPECT_FALSE(gBusy);
}

TEST_F(QMeasurementTest, StepsEndWithTheResultStoppedOrFailed) {
  struct Case {
    const char* name;
    int32_t status;
    int32_t fixBits;
    int32_t qBits;  // register 265 as a float's bits
    bool finished;
    const char* shown;
  };
  auto floatBits = [](float f) {
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  };
  // The request bit held with a nonzero 265 gives a result cut to an integer (2345.7 shows
  // "2345"). A dropped request gives "Stopped", diagnostics off gives "FAILED", and a zero result
  // with both still set keeps running.
  const Case cases[] = {
      {"result", 0x3, 0x108, floatBits(2345.7f), true, "2345"},
      {"unit dropped the request", 0x3, 0x100, 0, true, "Stopped"},
      {"diagnostics ended first", 0x1, 0x108, 0, true, "FAILED"},
      {"still measuring", 0x3, 0x108, 0, false, "Calculating..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restores in-lock, diagnostics on and no request, so its press starts a fresh
    // measurement.
    sim.SetRegister(1, 256, 0x3);
    sim.SetRegister(1, 22, 0x100);
    QString shown = *Press().result;
    sim.SetRegister(1, 256, c.status);
    sim.SetRegister(1, 22, c.fixBits);
    sim.SetRegister(1, 265, c.qBits);
    const QPollStep step = StepQMeasurement([] { return 0.0; });
    if (step.result) shown = *step.result;
    EXPECT_EQ(step.finished, c.finished);
    if (step.finished) shown = FinishQMeasurement(shown);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(gQMeasurementActive, !c.finished);
    if (c.finished) {
      EXPECT_EQ(sim.Register(1, 22) & 0x8, 0);
    }
    // Cleared by hand so that the next case's press starts a measurement instead of cancelling
    // one.
    gQMeasurementActive = false;
  }
}

TEST_F(QMeasurementTest, StepsAskTheUnitNotThePoolThatTheDiagnosticsKeep) {
  // The pool last saw the previous measurement's result with diagnostics on.
  sim.SetRegister(1, 265, 0x45000000);  // 2048.0
  for (int16_t reg : {256, 265}) gCommsManager().AddRegisterToPool(reg);
  // Fills the pool with the old 2048.0 result and the diagnostics-on status before the new start.
  ASSERT_TRUE(gCommsManager().ReadRegisterPool());
  Press();
  // The unit zeroes the result when it takes the request, and is measuring.
  sim.SetRegister(1, 265, 0);
  EXPECT_FALSE(StepQMeasurement([] { return 0.0; }).finished) << "the old result is no new one";
  // It drops diagnostics: the pool still says on, the unit says off.
  sim.SetRegister(1, 256, 0x1);
  const QPollStep step = StepQMeasurement([] { return 0.0; });
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.result, QString("FAILED"));
}

TEST_F(QMeasurementTest, CancelSeesTheUnitEndItsDiagnosticsThroughThePool) {
  for (int16_t reg : {256, 265}) gCommsManager().AddRegisterToPool(reg);
  ASSERT_TRUE(gCommsManager().ReadRegisterPool());
  Press();
  sim.SetRegister(1, 256, 0x1);  // the unit ends its diagnostics at once
  sim.ClearRequests();
  Press();
  EXPECT_EQ(ReadsOf(256), 1) << "read from the unit, not the pool that still says on";
}

TEST_F(QMeasurementTest, ThirtySecondsWithoutAResultFail) {
  clock.SetTimeOfDay(QTime(10, 0, 0));
  Press();
  // The limit is 30 s from the start: 29.9 s still runs and exactly 30 s fails.
  EXPECT_FALSE(Step(QTime(10, 0, 29, 900)).finished);
  const QPollStep last = Step(QTime(10, 0, 30));
  EXPECT_TRUE(last.finished);
  EXPECT_EQ(last.result, QString("FAILED"));
}

TEST_F(QMeasurementTest, MidnightRestartsTheCount) {
  clock.SetTimeOfDay(QTime(23, 59, 50));
  Press();
  // The time of day going back past midnight restarts the 30 s count from this step, so failure
  // comes at 00:00:35, not 00:00:20.
  EXPECT_FALSE(Step(QTime(0, 0, 5)).finished);
  EXPECT_FALSE(Step(QTime(0, 0, 34)).finished) << "counted from 00:00:05";
  EXPECT_EQ(Step(QTime(0, 0, 35)).result, QString("FAILED"));
}

using QMeasurementSimulationTest = DiagnosticsDbTest;

TEST_F(QMeasurementSimulationTest, ViscometerShowsItsQRoundedAndStartsNothing) {
  for (int32_t unit : {4, 5}) {
    Unit(unit, 109);
    Simulate();
    SimExact(22, 0);
    // The viscometer shows 265 rounded half to even (2.5 gives "2", 3.5 gives "4"), calls no
    // callback and starts nothing.
    for (auto [q, shown] : {std::pair{2.5, "2"}, std::pair{3.5, "4"}, std::pair{2150.4, "2150"}}) {
      SimExact(265, q);
      int presses = 0;
      EXPECT_EQ(PressQButton([&] { ++presses; }).result, QString(shown));
      EXPECT_EQ(presses, 0);
      EXPECT_FALSE(gQMeasurementActive);
      EXPECT_FALSE(gBusy);
    }
    // Register 22's simulated value stays 0, so no request bit was ever set.
    EXPECT_EQ(gDatabase().Location(22)->SimBaseValue.toInt(), 0);
  }
}

TEST_F(QMeasurementSimulationTest, SimulatedBoardCompletesAfterTenSeconds) {
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(9, 0, 0)), 0);
  for (double r : {0.0, 0.9999}) {
    Unit(6, 112);
    Simulate();
    SimExact(256, 3);
    SimExact(22, 0);
    SimExact(265, 0.0);
    clock.SetTimeOfDay(QTime(9, 0, 0));
    PressQButton({});
    ASSERT_TRUE(gQMeasurementActive);
    clock.SetTimeOfDay(QTime(9, 0, 9));
    const QPollStep early = StepQMeasurement([&] { return r; });
    EXPECT_FALSE(early.finished);
    EXPECT_FALSE(early.result);
    clock.SetTimeOfDay(QTime(9, 0, 10));
    const QPollStep done = StepQMeasurement([&] { return r; });
    EXPECT_TRUE(done.finished);
    // The board answers at 10 s, not at 9 s; random 0 gives 2000 and 0.9999 gives 2199.
    EXPECT_EQ(done.result, QString(r == 0 ? "2000" : "2199"));
    // FinishQMeasurement leaves a numeric result as it is.
    EXPECT_EQ(FinishQMeasurement(*done.result), *done.result);
    EXPECT_EQ(gDatabase().GetValue(22).toInt() & 0x8, 0);
  }
}

TEST_F(QMeasurementSimulationTest, SimulatedBoardWithoutDiagnosticsFailsAtOnce) {
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(9, 0, 0)), 0);
  Unit(6, 112);
  Simulate();
  SimExact(256, 1);
  SimExact(265, 0.0);
  PressQButton({});
  const QPollStep step = StepQMeasurement([] { return 0.5; });
  // With diagnostics off in 256, the first step fails whatever the time.
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.result, QString("FAILED"));
}

}  // namespace
