/*
 * Checks DecideAlarmAlert, which turns a status word, whether the alert is already shown and the
 * last system bits seen into which label lines to show and whether the window appears, is centred
 * again or disappears.
 */
#include <gtest/gtest.h>

#include "app/AlarmAlert.h"

namespace {

// kLimits raises only the limits line, while kSystemA and kSystemB each raise only the system
// line, so swapping one for the other is a change of system bits.
constexpr uint32_t kLimits = 0x4;
constexpr uint32_t kSystemA = 0x2000;
constexpr uint32_t kSystemB = 0x4000;

}  // namespace

TEST(AlarmAlertTest, TheWindowAppearsMovesAndGoesWithItsLines) {
  struct Case {
    const char* what;
    uint32_t status;
    bool shown;
    int32_t last;
    bool limits, system, appear, recentre, disappear;
  };
  // Recentring needs a non-zero last value that differs from the current system bits, so kSystemA
  // after 0 appears without moving and kSystemB after kSystemA moves, whether shown or hidden.
  const Case cases[] = {
      {"no alarm, hidden: nothing", 0x1, false, 0, false, false, false, false, false},
      {"no alarm, shown: goes", 0x1, true, kSystemA, false, false, false, false, true},
      {"limits, hidden: appears", kLimits, false, 0, true, false, true, false, false},
      {"limits, shown: stays", kLimits, true, 0, true, false, false, false, false},
      {"system, hidden: appears, not moved again", kSystemA, false, 0, false, true, true, false, false},
      {"same system bits, shown: stays", kSystemA, true, kSystemA, false, true, false, false, false},
      {"other system bits, shown: centred again", kSystemB, true, kSystemA, false, true, false, true, false},
      {"limits and new system bits, hidden: appears then centred again", kLimits | kSystemB, false, kSystemA, true,
       true, true, true, false},
      {"limits and the same system bits, hidden: appears", kLimits | kSystemA, false, kSystemA, true, true, true, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AlarmAlert a = DecideAlarmAlert(c.status, c.shown, c.last);
    EXPECT_EQ(a.limitsLine, c.limits);
    EXPECT_EQ(a.systemLine, c.system);
    EXPECT_EQ(a.appear, c.appear);
    EXPECT_EQ(a.recentre, c.recentre);
    EXPECT_EQ(a.disappear, c.disappear);
  }
}
