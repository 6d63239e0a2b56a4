/*
 * Checks the diagnostics view's decisions apart from any window. DecideDiagnosticsLayout reads the
 * unit type and firmware version that Unit puts in the test database, and from them chooses
 * captions, optional rows and offsets. ReadDiagnosticsValues turns simulated register values into
 * display text, multiplying each shown value by a factor drawn from the function it is given. Each
 * test sets the unit first because both calls read that shared state, and SimExact fixes a
 * register's simulated value so the expected strings can be worked out.
 */
#include <gtest/gtest.h>

#include "base/Conversions.h"
#include "live/DiagnosticsView.h"
#include "platform/Profile.h"
#include "tests/live/DiagnosticsFixture.h"

namespace {

using DiagnosticsViewTest = DiagnosticsDbTest;

// In every row the live frame sits at 40 exactly when the trap column is shown and at 64
// otherwise; unit 0 gains traps and cycle time going from version 108 to 109.
TEST_F(DiagnosticsViewTest, LayoutFollowsTheUnit) {
  struct Case {
    int32_t unit;
    int16_t version;
    const char* caption;
    bool periodB, q, traps;
    int frameLeft;
    bool cycle;
  };
  const Case cases[] = {
      {-1, 200, "Transducer TP (µs):", false, true, false, 64, false},  // legacy: no trap column
      {0, 108, "Transducer TP (µs):", false, true, false, 64, false},   // too old for traps and cycle time
      {0, 109, "Transducer TP (µs):", false, true, true, 40, true},
      {1, 109, "Transducer TP A (µs):", true, true, true, 40, true},
      {3, 109, "Transducer TP A (µs):", true, false, false, 64, true},  // dynamic viscometer: no Q, no traps
      {5, 108, "Transducer TP A (µs):", true, true, false, 64, false},
      {6, 112, "Transducer TP (µs):", false, true, true, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " V" << c.version);
    Unit(c.unit, c.version);
    const DiagnosticsLayout l = DecideDiagnosticsLayout();
    EXPECT_EQ(l.timePeriodCaption, QString::fromUtf8(c.caption));
    EXPECT_EQ(l.timePeriodB, c.periodB);
    EXPECT_EQ(l.qControls, c.q);
    EXPECT_EQ(l.trapColumn, c.traps);
    EXPECT_EQ(l.liveFrameLeft, c.frameLeft);
    EXPECT_EQ(l.cycleTime, c.cycle);
  }
}

// The caption's decision and the refresh's are one: with the time periods A
// and B supported, the first row shows register 286 even where 261 is also
// supported, and the B row 287.
TEST_F(DiagnosticsViewTest, TwoPeriodUnitsShowPeriodsAAndBUnderTheirCaptions) {
  Unit(1, 109);
  Simulate();
  SimExact(261, 111.0);
  SimExact(286, 286.0);
  SimExact(287, 287.0);
  // Re-adds register 261 with its own description and types but a different third argument and a
  // value of 111, so that 261 also counts as supported; the assert below confirms this premise.
  const RegisterLocation l = *gDatabase().Location(261);
  gDatabase().AddLocation(261, l.Description, 0xFF, l.CommsType, l.DisplayType, l.UnitsType, l.RegProtection,
                          l.AlwaysReadOnly, l.DynamicReadOnly, 111.0, 0);
  ASSERT_TRUE(gDatabase().IsSupportedRegister(261));
  ASSERT_TRUE(DecideDiagnosticsLayout().timePeriodB);
  // The next test's draws of 0, 0.5 and 0.98 give factors 0.99, 1.005 and 1.0194, which fit 0.99 +
  // 0.03 × draw, so a draw of one third leaves each raw value as it is.
  const DiagnosticsReadings r = ReadDiagnosticsValues([] { return 1.0 / 3; });  // factor exactly 1
  EXPECT_EQ(r.timePeriod, "286");
  EXPECT_EQ(r.timePeriodB, QString("287"));

  // Unit 0 on the same database takes the single-period branch, so the first row reads 261 and the
  // B row is left empty.
  Unit(0, 109);
  EXPECT_EQ(DecideDiagnosticsLayout().timePeriodCaption, QString::fromUtf8("Transducer TP (µs):"));
  const DiagnosticsReadings single = ReadDiagnosticsValues([] { return 1.0 / 3; });
  EXPECT_EQ(single.timePeriod, "111");
  EXPECT_FALSE(single.timePeriodB);
}

TEST_F(DiagnosticsViewTest, SimulationScattersEachValueByItsOwnFactor) {
  EXPECT_DOUBLE_EQ(ScatterFactor(0), 0.99);
  EXPECT_LT(ScatterFactor(0.99999), 1.02);
  Unit(0, 109);
  Simulate();
  SimExact(261, 1000.0);
  SimExact(263, 100.0);
  SimExact(264, 50.0);
  SimExact(256, 0x60000);
  SimExact(295, 1234);
  // Traced: 1000 × 0.99 = 990, 100 × 1.005 = 100.5 and 50 × 1.0194 = 50.97, while the status word
  // and the cycle time pass through unscaled.
  std::vector<double> rs = {0.0, 0.5, 0.98};
  size_t i = 0;
  const DiagnosticsReadings r = ReadDiagnosticsValues([&] { return rs[i++]; });
  EXPECT_EQ(i, 3u) << "one factor per shown value; the lamps and the cycle time are not scattered";
  EXPECT_EQ(r.timePeriod, "990");
  EXPECT_EQ(r.resistance, "100.5");
  EXPECT_EQ(r.pickup, "50.97");
  EXPECT_EQ(r.status, 0x60000u);
  EXPECT_EQ(r.cycleTime, QString("1.234"));
}

TEST_F(DiagnosticsViewTest, TrapLampsAndCycleTime) {
  // The lamps follow bits 17, 18 and 19 of the status word: 0x60000 sets 17 and 18, 0x80000 sets
  // only 19, and 0x1FFFF sets none of them.
  EXPECT_EQ(TrapLampsLit(0x60000), (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(TrapLampsLit(0x80000), (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(TrapLampsLit(0x1FFFF), (std::array<bool, 3>{false, false, false}));
  // The cycle time is milliseconds divided by 1000, written without trailing zeros, so 2000 gives
  // 2.
  EXPECT_EQ(CycleTimeText(500), "0.5");
  EXPECT_EQ(CycleTimeText(1234), "1.234");
  EXPECT_EQ(CycleTimeText(2000), "2");
  // CycleTimeText takes its decimal separator from this setting, so the comma written here shows
  // in the very next call.
  Profile::WriteWinIni("intl", "sDecimal", ",");
  EXPECT_EQ(CycleTimeText(500), "0,5");
}

TEST_F(DiagnosticsViewTest, FailedPoolRefreshShowsExceptionEverywhere) {
  Unit(1, 109);
  std::vector<bool> valid(CDatabase::kRegisterCount, true);
  std::vector<uint8_t> types(CDatabase::kRegisterCount, 0);
  // Every register is marked valid with type 0 and only 286 is pooled; with the port closed, the
  // pool read fails.
  gCommsManager().InitRegisterPool(CDatabase::kRegisterCount, valid, types);
  gCommsManager().AddRegisterToPool(286);
  gCommsManager().ReadRegisterPool();  // the port is closed: the refresh fails
  ASSERT_FALSE(gCommsManager().PoolReadValid());
  const DiagnosticsReadings r = ReadDiagnosticsValues([] { return 0.0; });
  // Dereferencing timePeriodB and cycleTime relies on unit 1 at version 109 having both rows, as
  // the layout table shows.
  for (const QString& text : {r.timePeriod, *r.timePeriodB, r.resistance, r.pickup, *r.cycleTime})
    EXPECT_EQ(text, "<Exception>");
}

}  // namespace
