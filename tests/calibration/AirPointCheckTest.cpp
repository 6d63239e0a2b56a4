/*
 * Tests the air point check, which reads three factors, a time period, a temperature and a units
 * setting from the unit and turns them into a caption in microseconds. Bad factor combinations
 * give an empty caption plus one exclamation box, while an unreadable register gives an empty
 * caption with no box. The time-period register read depends on how many periods the unit
 * supports. AirPointCheck itself, given the values directly, returns nullopt for non-finite input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/Globals.h"
#include "calibration/AirPointCheck.h"
#include "calibration/FakeUnit.h"
#include "device/ConnectedUnit.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

using AirPointCheckTest = IsolatedTest;

struct Case {
  const char* name;
  double k1, k2, k19, tau, t;
  int units;
  const char* caption;  // "" with the failure box
};

TEST_F(AirPointCheckTest, CaptionsAndFailures) {
  // The caption keeps at most three decimals (987.1234 shows as 987.123), and at 20 degrees the
  // result equals the time period. A units value of 33 with 68 degrees gives that same result, as
  // the case name says.
  const Case cases[] = {
      {"all factors zero", 0, 0, 0, 1000, 25, 0, ""},
      {"K1 and K2 zero", 0, 0, 2, 1000, 25, 0, ""},
      {"zero denominator at 20 degrees", 0, 0, 2, 1000, 20, 0, ""},
      {"20 degrees gives tau", 0.5, 0.001, 7, 987.1234, 20, 0, "987.123 \u00B5s"},
      {"68 F is 20 C", 0.5, 0.001, 7, 987.5, 68, 33, "987.5 \u00B5s"},
      {"worked example", 1, 0, 2, 1000, 25, 0, "1010 \u00B5s"},
      {"quotient too large", 1e-38, 0, 3e38, 1000, 25, 0, ""},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    FakeUnit unit;
    // Registers 129, 130 and 132 take the three factors, 261 the time period, 259 the temperature
    // and 5 the units setting, each stored in the fake before the call reads it.
    unit.Set(129, c.k1);
    unit.Set(130, c.k2);
    unit.Set(132, c.k19);
    unit.Set(261, c.tau);
    unit.Set(259, c.t);
    unit.Set(5, c.units);
    EXPECT_EQ(AirPointCheckCaption(), QString::fromUtf8(c.caption)) << c.name;
    const bool failed = QString::fromUtf8(c.caption).isEmpty();
    ASSERT_EQ(dialogs.messages.size(), failed ? 1 : 0) << c.name;
    if (failed) {
      EXPECT_EQ(dialogs.LastMessage().title, "Calculation Failure");
      EXPECT_EQ(dialogs.LastMessage().text,
                "Unable to calculate air point check - bad data (one or more KFactors are zero).");
      EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
    }
  }
}

TEST_F(AirPointCheckTest, AnyUnreadInputGivesAnEmptyResultWithoutABox) {
  // Each pass makes exactly one of the six inputs unreadable while the rest hold 1.0, so every
  // input is tried as the one that fails.
  for (int16_t reg : {129, 130, 132, 261, 259, 5}) {
    ScriptedDialogs dialogs;
    FakeUnit unit;
    for (int16_t r : {129, 130, 132, 261, 259, 5}) unit.Set(r, 1.0);
    unit.failingReads.insert(reg);
    EXPECT_EQ(AirPointCheckCaption(), QString()) << reg;
    EXPECT_TRUE(dialogs.messages.isEmpty()) << reg;
  }
}

// Time period B on a unit with two, the only one on a unit with one; every
// input from the unit itself, past the register pool, as the fixed values
// written just before may not be in the pool yet.
TEST_F(AirPointCheckTest, ReadsInOrderWithTheUnitsTimePeriodPastThePool) {
  const struct {
    int32_t unitType;
    bool twoPeriods;
    int16_t timePeriod;
  } cases[] = {{kUnitLegacy, false, 261},
               {kUnitTR21Standard, false, 261},
               {kUnitFQ11, false, 261},
               {kUnitTR21MediumQ, true, 287},
               {kUnitVS31Quellmont, true, 287}};
  // Register 287 is marked supported only for the two-period unit types. The read list must then
  // show 287 there and 261 elsewhere, in the same place between the factors and the temperature.
  for (const auto& c : cases) {
    FakeUnit unit;
    gConnectedUnit().SetUnitType(c.unitType);
    (c.twoPeriods ? unit.supported : unit.unsupported).insert(287);
    for (int16_t r : {129, 130, 132, 261, 287, 259, 5}) unit.Set(r, 1.0);
    EXPECT_FALSE(AirPointCheckCaption().isEmpty()) << c.unitType;
    EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{129, 130, 132, c.timePeriod, 259, 5})) << c.unitType;
    // pastPool is set only on reads that asked the unit directly rather than the register pool.
    for (const FakeUnit::Access& a : unit.log) EXPECT_TRUE(a.pastPool) << "register " << a.reg;
  }
}

TEST_F(AirPointCheckTest, NonFiniteInputsFail) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(AirPointCheck({inf, 0, 1, 1000, 25, false}), std::nullopt);
  EXPECT_EQ(AirPointCheck({1, 0, std::nan(""), 1000, 25, false}), std::nullopt);
}

}  // namespace
