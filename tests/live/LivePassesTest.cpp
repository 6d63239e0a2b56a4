#include <gtest/gtest.h>

#include "base/Globals.h"
#include "configuration/BoardCfgLive.h"
#include "live/LivePasses.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

using LivePassesTest = IsolatedTest;

TEST_F(LivePassesTest, StopRequestEndsEachViewWithItsNotice) {
  struct Case {
    void (*pass)();
    bool* flag;
    const char* text;
  };
  const Case cases[] = {
      {&UpdateBoardCfgLiveDisplay, &gBoardCfgLiveActive, "Board configuration ABORTED."},
      {&RunDataLoggingLiveDisplay, &gDataLoggingLiveActive, "Live display ABORTED."},
      {&UpdateDiagnosticsLiveDisplay, &gDiagnosticsLiveActive, "Diagnostics ABORTED."},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    *c.flag = true;
    gAbortRequested = true;
    gAbortableOperation = true;
    c.pass();
    ASSERT_EQ(dialogs.messages.size(), 1) << c.text;
    EXPECT_EQ(dialogs.messages[0].text, c.text);
    EXPECT_EQ(dialogs.messages[0].title, "Information");
    EXPECT_FALSE(*c.flag);
    EXPECT_FALSE(gAbortRequested);
  }
}

TEST_F(LivePassesTest, BoardConfigurationPassIdlesWhileTheBoardResets) {
  ScriptedDialogs dialogs;
  gBoardCfgLiveActive = true;
  gBoardResetting = true;
  gAbortRequested = true;
  UpdateBoardCfgLiveDisplay();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(gBoardCfgLiveActive);
  EXPECT_TRUE(gAbortRequested);
}
