/*
 * Checks the scope guards that set global state for a scope and put it back when the scope ends,
 * whether the scope is left normally or by an exception. The suppression, busy and board-reset
 * guards restore the value they found, so a nested guard leaves the outer setting in place. The
 * hourglass guard instead clears the pointer at the end of any guard. Each test runs in a fresh
 * IsolatedTest, so the globals start cleared.
 */
#include "base/ScopeGuards.h"

#include <gtest/gtest.h>

#include "platform/Cursor.h"
#include "support/TestEnvironment.h"

using SuppressEventsGuardTest = IsolatedTest;

TEST_F(SuppressEventsGuardTest, NestedGuardKeepsTheOuterSuppression) {
  {
    SuppressEventsGuard outer;
    EXPECT_EQ(gSuppressEvents, kSuppressCodeChange);
    {
      SuppressEventsGuard inner;
      EXPECT_EQ(gSuppressEvents, kSuppressCodeChange);
    }
    EXPECT_EQ(gSuppressEvents, kSuppressCodeChange);
  }
  // Only the outermost guard found zero, so only its end returns the word to zero.
  EXPECT_EQ(gSuppressEvents, 0);
}

TEST_F(SuppressEventsGuardTest, RestoresOtherBitsAsTheyWere) {
  // A bit set before the guard must survive it: the guard adds its two bits, and its end restores
  // exactly the earlier value rather than zero.
  gSuppressEvents = kSuppressLiveLoading;
  {
    SuppressEventsGuard quiet(kSuppressCodeChange | kSuppressRegEditSearch);
    EXPECT_EQ(gSuppressEvents, kSuppressLiveLoading | kSuppressCodeChange | kSuppressRegEditSearch);
  }
  EXPECT_EQ(gSuppressEvents, kSuppressLiveLoading);
}

using BusyGuardTest = IsolatedTest;

TEST_F(BusyGuardTest, NestedGuardKeepsTheCallersBusyPeriod) {
  {
    BusyGuard outer;
    EXPECT_TRUE(gBusy);
    { BusyGuard inner; }
    EXPECT_TRUE(gBusy) << "the end of an inner busy period must not end the caller's";
  }
  EXPECT_FALSE(gBusy);
}

TEST_F(BusyGuardTest, ClearsTheFlagHoweverTheScopeEnds) {
  try {
    BusyGuard busy;
    // The throw leaves the scope by stack unwinding, so the guard's destructor alone has to clear
    // gBusy.
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(gBusy);
}

// The board's reset holds its flag as the other operations hold theirs.
TEST_F(BusyGuardTest, BoardResettingGuardNestsAndClearsHoweverTheScopeEnds) {
  try {
    BoardResettingGuard outer;
    EXPECT_TRUE(gBoardResetting);
    { BoardResettingGuard inner; }
    EXPECT_TRUE(gBoardResetting) << "an inner reset must not end the caller's";
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(gBoardResetting);
}

using HourglassGuardTest = IsolatedTest;

TEST_F(HourglassGuardTest, HourglassForTheScopeHoweverItEnds) {
  {
    HourglassGuard hourglass;
    EXPECT_TRUE(Cursor::IsHourglass());
  }
  EXPECT_FALSE(Cursor::IsHourglass());
  try {
    HourglassGuard hourglass;
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(HourglassGuardTest, TheEndOfAnyGuardClearsThePointer) {
  HourglassGuard outer;
  { HourglassGuard inner; }
  EXPECT_FALSE(Cursor::IsHourglass()) << "the pointer is one state, not a stack";
}
