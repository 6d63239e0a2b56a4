#include "base/ScopeGuards.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(gSuppressEvents, 0);
}

TEST_F(SuppressEventsGuardTest, RestoresOtherBitsAsTheyWere) {
  gSuppressEvents = kSuppressLiveLoading;
  {
    SuppressEventsGuard quiet(kSuppressCodeChange | kSuppressRegEditSearch);
    EXPECT_EQ(gSuppressEvents, kSuppressLiveLoading | kSuppressCodeChange | kSuppressRegEditSearch);
  }
  EXPECT_EQ(gSuppressEvents, kSuppressLiveLoading);
}
