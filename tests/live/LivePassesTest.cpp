/*
 * Checks how the live-display passes react to a pending stop request. Each pass, with its active
 * flag and the abort request set, must show exactly one "Information" notice naming its view. It
 * must also clear its own flag, the abort request and the abortable-operation flag. A second test
 * shows the board configuration pass doing nothing while the board resets.
 */
#include <gtest/gtest.h>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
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
    bool toolView;  // its window's opening starts the tool windows' live run
  };
  const Case cases[] = {
      {&UpdateBoardCfgLiveDisplay, &gBoardCfgLiveActive, "Board configuration ABORTED.", true},
      {&RunDataLoggingLiveDisplay, &gDataLoggingLiveActive, "Live display ABORTED.", false},
      {&UpdateDiagnosticsLiveDisplay, &gDiagnosticsLiveActive, "Diagnostics ABORTED.", true},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    *c.flag = true;
    gAbortRequested = true;
    // The tool views get their abortable state from starting the live run, the data-logging view
    // from the flag itself; either way the pass must clear it.
    if (c.toolView)
      ToolLiveViewRun().Begin();
    else
      gAbortableOperation = true;
    c.pass();
    // ASSERT rather than EXPECT, so messages[0] is never read from an empty list.
    ASSERT_EQ(dialogs.messages.size(), 1) << c.text;
    EXPECT_EQ(dialogs.messages[0].text, c.text);
    EXPECT_EQ(dialogs.messages[0].title, "Information");
    EXPECT_FALSE(*c.flag);
    EXPECT_FALSE(gAbortRequested);
    EXPECT_FALSE(gAbortableOperation) << c.text;
  }
}

TEST_F(LivePassesTest, BoardConfigurationPassIdlesWhileTheBoardResets) {
  ScriptedDialogs dialogs;
  gBoardCfgLiveActive = true;
  gBoardResetting = true;
  gAbortRequested = true;
  UpdateBoardCfgLiveDisplay();
  // While the board resets, the pending request is left standing for a later pass.
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(gBoardCfgLiveActive);
  EXPECT_TRUE(gAbortRequested);
}
