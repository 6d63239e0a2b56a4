// The board-configuration live view: the needle's percentage, what one
// output shows, and the pass over the live window against the simulated
// instrument.
#include "configuration/BoardCfgLive.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <cstring>
#include <limits>

#include "configuration/FrmBoardCfg.h"
#include "configuration/LiveOutputs.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/Shapes.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

namespace {

// NaN and infinity serve below both as values and as range bounds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class BoardCfgLiveTest : public GuardTest {
 protected:
  // The float's bit image goes into the register, so reads return exactly this float.
  void SetFloat(int reg, float value) {
    int32_t image;
    std::memcpy(&image, &value, 4);
    sim.SetRegister(1, reg, image);
  }
  // Output k of table set 3: its live quantity code and range.
  static void Output(int k, int16_t code, float lo = 0, float hi = 100) {
    gOutVariableRegister[3][k] = code;
    gOut4mAValue[3][k] = lo;
    gOut20mAValue[3][k] = hi;
  }
  // The board configuration window of a legacy unit with a HART board (three
  // outputs), shown and active, its live view running.
  FrmBoardCfg& LiveBoardCfg() {
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    cfg.UpdateState();
    cfg.show();
    QApplication::setActiveWindow(&cfg);
    clock.SetStep(1);  // a cycle's reads stay within one second
    // The live-view state restarts here. Because the last tick is set to a whole second of
    // Clock::Timer(), a finished cycle moves it by exactly 1.
    gBoardCfgLiveActive = true;
    gLiveOutputIndex = 0;
    gActivityFrame = 0;
    gLastTickTime = static_cast<float>(std::floor(Clock::Timer()));
    sim.ClearRequests();
    return cfg;
  }
};

}  // namespace

// Halves round to even, so 2.5 gives 2 and 3.5 gives 4. A result below 0 becomes -1 and one above
// 100 becomes 101, though -0.4 rounds to 0 first. A reversed range 100..0 maps 25 to 75. An empty
// range, a NaN or an infinite range gives -1. For -20 on -40..-10, 20/30 of the way is 66.7, which
// rounds to 67.
TEST(LivePercentTest, RoundsHalvesToEvenAndLimitsTheRange) {
  const struct {
    double value, lo, hi;
    int16_t percent;
  } cases[] = {
      {50, 0, 100, 50},     {2.5, 0, 100, 2},     {3.5, 0, 100, 4},       {0, 0, 100, 0},
      {100, 0, 100, 100},   {-0.4, 0, 100, 0},    {-5, 0, 100, -1},       {400, 0, 1, 101},
      {25, 100, 0, 75},     {7, 7, 7, -1},        {kNaN, 0, 100, -1},     {50, kNaN, 100, -1},
      {1e300, 0, 100, 101}, {-1e300, 0, 100, -1}, {kInf, 0, 100, 101},    {-kInf, 0, 100, -1},
      {5, -kInf, kInf, -1}, {-20, -40, -10, 67},  {1e-300, 0, 1e-300, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LivePercent(c.value, c.lo, c.hi), c.percent) << c.value << " on " << c.lo << ".." << c.hi;
}

// The fixed currents -20, -12 and -4 give 100, 50 and 0 percent, and code 0 gives 0. None of them
// yields a label or sends a request.
TEST_F(BoardCfgLiveTest, FixedCurrentsAndNoLiveQuantityReadNothing) {
  ConnectUnit({.unitType = kUnitLegacy});
  sim.ClearRequests();
  const struct {
    int16_t code;
    int16_t percent;
  } cases[] = {{-20, 100}, {-12, 50}, {-4, 0}, {0, 0}};
  for (const auto& c : cases) {
    const LiveOutputShown shown = ReadLiveOutput(c.code, 0, 100, false, 0, [] { return 0.5; });
    EXPECT_EQ(shown.percent, c.percent) << c.code;
    EXPECT_EQ(shown.label, QString()) << c.code;
  }
  EXPECT_EQ(sim.RequestCount(), 0);
}

// With the dynamic-window flag set, output 1 reads register 259 in place of the 289 asked for.
// Output 0, or the flag unset, reads 289.
TEST_F(BoardCfgLiveTest, TheDynamicWindowsSecondOutputShowsTheLiveTemperature) {
  ConnectUnit({.unitType = kUnitVS31Dynamic, .secondOutput = true});
  SetFloat(259, 21.5f);
  SetFloat(289, 3.25f);
  sim.ClearRequests();
  EXPECT_EQ(ReadLiveOutput(289, 0, 100, true, 1, [] { return 0.5; }).label, "21.5");
  EXPECT_EQ(ReadLiveOutput(289, 0, 100, true, 0, [] { return 0.5; }).label, "3.25");
  EXPECT_EQ(ReadLiveOutput(289, 0, 100, false, 1, [] { return 0.5; }).label, "3.25");
  EXPECT_EQ(ReadsOf(259), 1);
  EXPECT_EQ(ReadsOf(289), 2);
  EXPECT_EQ(ReadLiveOutput(-12, 0, 100, true, 1, [] { return 0.5; }).percent, 50);
}

// Each call refreshes one output and moves the index on. Output 0 shows 0.75 on 0.5..1, which is
// 50%. Output 1's fixed -12 empties its label and reads nothing. Output 2 shows 400 on 0..1, which
// is 101% with the alarm shown. After the last output the index wraps to 0, the activity frame and
// the tick advance, and one sleep waits for the next second.
TEST_F(BoardCfgLiveTest, OnePassRefreshesOneOutputAndACycleEndsOnTheNextSecond) {
  FrmBoardCfg& cfg = LiveBoardCfg();
  SetFloat(257, 0.75f);
  SetFloat(259, 400);
  Output(0, 257, 0.5f, 1.0f);
  Output(1, -12);
  Output(2, 259, 0, 1);
  cfg.LblValue[1]->setText(QStringLiteral("old"));

  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(cfg.LblValue[0]->text(), "0.75");
  EXPECT_EQ(cfg.GgeAnalogue[0]->Percent(), 50);
  EXPECT_FALSE(cfg.ShpAlarm[0]->isVisible());
  EXPECT_EQ(gLiveOutputIndex, 1);

  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(cfg.LblValue[1]->text(), "");
  EXPECT_EQ(cfg.GgeAnalogue[1]->Percent(), 50);
  EXPECT_EQ(ReadsOf(257), 1);
  EXPECT_EQ(sim.RequestCount(), 1) << "a fixed current reads nothing";

  const float tick = gLastTickTime;
  const int waits = clock.Sleeps();
  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(cfg.GgeAnalogue[2]->Percent(), 101);
  EXPECT_TRUE(cfg.ShpAlarm[2]->isVisible());
  EXPECT_EQ(gLiveOutputIndex, 0);
  EXPECT_EQ(gActivityFrame, 1);
  EXPECT_EQ(gLastTickTime, tick + 1);
  EXPECT_EQ(clock.Sleeps(), waits + 1) << "the wait sleeps in the event loop";
}

// The range 5..5 puts the needle at -1 with the alarm shown. Then 700 on 600..1200 is 100/600,
// about 16.7, which rounds to 17. A silent unit gives no value: an empty label, no needle and no
// alarm.
TEST_F(BoardCfgLiveTest, AnEmptyRangeLiesOnTheLeftStopAndAnUnreadableValueShowsNoNeedle) {
  FrmBoardCfg& cfg = LiveBoardCfg();
  SetFloat(257, 3);
  Output(0, 257, 5, 5);
  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(cfg.GgeAnalogue[0]->Percent(), -1);
  EXPECT_TRUE(cfg.ShpAlarm[0]->isVisible());
  // A range without 0 in it: the failed read is no value below the range.
  SetFloat(258, 700);
  Output(1, 258, 600, 1200);
  clock.Advance(1000);  // the next pass
  UpdateBoardCfgLiveDisplay();
  ASSERT_EQ(cfg.GgeAnalogue[1]->Percent(), 17);
  // The unit stops answering: no value.
  sim.SetSilent(1, true);
  EXPECT_EQ(ReadLiveOutput(258, 600, 1200, false, 1, [] { return 0.5; }).percent, LiveOutputShown::kNoValue);
  gLiveOutputIndex = 1;
  UpdateBoardCfgLiveDisplay();
  sim.SetSilent(1, false);
  EXPECT_EQ(cfg.LblValue[1]->text(), "");
  EXPECT_EQ(cfg.GgeAnalogue[1]->Percent(), Gauge::kNoNeedle);
  EXPECT_FALSE(cfg.ShpAlarm[1]->isVisible());
}

// With one output, every stale index, negative or too large, starts again at 0. Register 259 is
// never read, since the unit has no second output.
TEST_F(BoardCfgLiveTest, TheIndexStartsAgainWhenTheOutputsAreFewer) {
  ConnectUnit({.unitType = kUnitVS31Dynamic});  // one output
  frmDynamicBoardCfg& cfg = Window<frmDynamicBoardCfg>();
  cfg.UpdateState();
  cfg.show();
  QApplication::setActiveWindow(&cfg);
  SetFloat(289, 30);
  Output(0, 289);
  for (int16_t stale : {int16_t(1), int16_t(3), int16_t(9), int16_t(-2)}) {
    gLiveOutputIndex = stale;
    UpdateBoardCfgLiveDisplay();
    EXPECT_EQ(gLiveOutputIndex, 0) << stale;
    EXPECT_EQ(cfg.ggeAnalogue[0]->Percent(), 30) << stale;
  }
  EXPECT_EQ(ReadsOf(259), 0);
}

// While another window is active, a call reads nothing, sleeps nothing and leaves the gauge
// without a needle.
TEST_F(BoardCfgLiveTest, NothingChangesWhileAnotherWindowIsActive) {
  FrmBoardCfg& cfg = LiveBoardCfg();
  Output(0, 257);
  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.show();
  QApplication::setActiveWindow(&other);
  const int waits = clock.Sleeps();
  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(gLiveOutputIndex, 0);
  EXPECT_EQ(cfg.GgeAnalogue[0]->Percent(), Gauge::kNoNeedle);
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(clock.Sleeps(), waits);
}

// Output 2 is the last one, so the index wraps to 0 even though its hidden gauge was skipped
// without a read.
TEST_F(BoardCfgLiveTest, AHiddenGaugeEmptiesItsLabelAndStillCounts) {
  ConnectUnit({.unitType = kUnitLegacy});  // no HART board: output 3 without its gauge
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  cfg.UpdateState();
  cfg.show();
  QApplication::setActiveWindow(&cfg);
  ASSERT_TRUE(cfg.GgeAnalogue[2]->isHidden());
  Output(2, 257);
  cfg.LblValue[2]->setText(QStringLiteral("9"));
  gLiveOutputIndex = 2;
  sim.ClearRequests();
  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(cfg.LblValue[2]->text(), "");
  EXPECT_FALSE(cfg.ShpAlarm[2]->isVisible());
  EXPECT_EQ(gLiveOutputIndex, 0);
  EXPECT_EQ(sim.RequestCount(), 0);
}

// A stop request shows the aborted message, clears both flags and hides the window.
TEST_F(BoardCfgLiveTest, AStopRequestEndsTheViewAndHidesTheWindow) {
  FrmBoardCfg& cfg = LiveBoardCfg();
  gAbortRequested = true;
  UpdateBoardCfgLiveDisplay();
  EXPECT_EQ(dialogs.LastMessage().text, "Board configuration ABORTED.");
  EXPECT_FALSE(gBoardCfgLiveActive);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(cfg.isVisible());
}

// The supplied function's result r scales the value by 0.99 + 0.03r. For 100, r = 0 gives 99, r =
// 0.5 gives 100.5, and r = 0.999999 gives 101.99997, shown as 102. Simulation mode is on only
// during each call.
TEST_F(BoardCfgLiveTest, SimulationScattersTheValueByMinusOneToPlusTwoPercent) {
  const struct {
    double r;
    const char* label;
  } cases[] = {{0, "99"}, {0.5, "100.5"}, {0.999999, "102"}};
  ConnectUnit({.unitType = kUnitLegacy});
  SetFloat(257, 100);
  gSimulationMode = false;
  for (const auto& c : cases) {
    gSimulationMode = true;
    const LiveOutputShown shown = ReadLiveOutput(257, 0, 200, false, 0, [&] { return c.r; });
    gSimulationMode = false;
    EXPECT_EQ(shown.label, QLatin1String(c.label)) << c.r;
  }
}

// The step returns a record of what each output would show, and the same run of steps is traced
// through it. A hidden output keeps its needle and is not read. The fixed current gives 50%. The
// last output raises the activity frame to 1 and wraps the index. A silent unit clears the needle,
// and no outputs at all ends the cycle at once, with the frame at 2.
TEST_F(BoardCfgLiveTest, AStepReadsOnlyTheShownOutputsAndRecordsWhatEachShows) {
  ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});  // three outputs
  SetFloat(257, 400);
  Output(0, 257, 0, 1);
  Output(1, 257);
  Output(2, -12);
  gLiveOutputIndex = 0;
  gActivityFrame = 0;
  sim.ClearRequests();
  const LiveOutputsShown shown = {true, false, true};
  using Needle = BoardCfgLiveOutput::Needle;

  const BoardCfgLiveRecord first = ReadBoardCfgLiveStep(false, shown, [] { return 0.5; });
  EXPECT_EQ(first.output, 0);
  EXPECT_EQ(first.shown.valueText, "400");
  EXPECT_EQ(first.shown.needle, Needle::At);
  EXPECT_EQ(first.shown.percent, 101);
  EXPECT_TRUE(first.shown.alarm);
  EXPECT_FALSE(first.activityFrame);

  const BoardCfgLiveRecord hidden = ReadBoardCfgLiveStep(false, shown, [] { return 0.5; });
  EXPECT_EQ(hidden.output, 1);
  EXPECT_EQ(hidden.shown.valueText, QString());
  EXPECT_EQ(hidden.shown.needle, Needle::Keep) << "a hidden gauge keeps its needle";
  EXPECT_FALSE(hidden.shown.alarm);
  EXPECT_EQ(ReadsOf(257), 1) << "a hidden gauge's value is not read";

  const BoardCfgLiveRecord last = ReadBoardCfgLiveStep(false, shown, [] { return 0.5; });
  EXPECT_EQ(last.output, 2);
  EXPECT_EQ(last.shown.needle, Needle::At);
  EXPECT_EQ(last.shown.percent, 50);
  EXPECT_EQ(last.activityFrame, 1);
  EXPECT_EQ(gLiveOutputIndex, 0);

  // The unit stops answering: no needle and no lamp.
  sim.SetSilent(1, true);
  const BoardCfgLiveRecord silent = ReadBoardCfgLiveStep(false, shown, [] { return 0.5; });
  sim.SetSilent(1, false);
  EXPECT_EQ(silent.shown.needle, Needle::Clear);
  EXPECT_FALSE(silent.shown.alarm);
  // A window without outputs: nothing read, the cycle ends at once.
  const BoardCfgLiveRecord none = ReadBoardCfgLiveStep(false, {}, [] { return 0.5; });
  EXPECT_FALSE(none.output);
  EXPECT_EQ(none.activityFrame, 2);
}
