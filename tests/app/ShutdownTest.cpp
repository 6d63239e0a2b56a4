/*
 * Checks the exit path: the yes/no question that closing the main window asks, and the clean-up
 * done before the process ends. ScriptedDialogs answers and records message boxes, RecordingHelp
 * records help calls, and ProgramEndCatcher turns the process end into a ProgramEnded exception,
 * so checks can run after ConfirmExit. Each test sets the globals it then checks.
 */
#include <gtest/gtest.h>

#include "app/FrmVNLmain.h"
#include "app/Shutdown.h"
#include "base/Globals.h"
#include "device/CDatabase.h"
#include "live/FrmDiagnostics.h"
#include "platform/Profile.h"
#include "support/ProgramEnd.h"
#include "support/RecordingHelp.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {
class ShutdownTest : public IsolatedTest {
 protected:
  ScriptedDialogs dialogs;
  RecordingHelp help;
};
}  // namespace

TEST_F(ShutdownTest, NoToTheQuestionKeepsEverything) {
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.show();
  FrmDiagnostics& diagnostics = Window<FrmDiagnostics>();
  diagnostics.show();
  gDiagnosticsLiveActive = true;
  dialogs.AnswerMessage(Msg::No);

  EXPECT_FALSE(main.close());  // the title-bar close

  // The question is the only message, and answering No leaves every window, flag and the help file
  // untouched.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Are you sure you want to quit Varnel?");
  EXPECT_EQ(dialogs.LastMessage().title, "Exit Varnel");
  EXPECT_EQ(Msg::Buttons(dialogs.LastMessage().style), Msg::YesNo);
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Question);
  EXPECT_EQ(Msg::DefaultButton(dialogs.LastMessage().style), 0);
  EXPECT_TRUE(main.isVisible());
  EXPECT_TRUE(diagnostics.isVisible());
  EXPECT_TRUE(gDiagnosticsLiveActive);
  EXPECT_TRUE(help.calls.isEmpty());
}

TEST_F(ShutdownTest, YesCleansUpThenEndsTheProcess) {
  ProgramEndCatcher catcher;
  FrmVNLmain& main = Window<FrmVNLmain>();
  main.show();
  FrmDiagnostics& diagnostics = Window<FrmDiagnostics>();
  diagnostics.show();
  gDiagnosticsLiveActive = gStatusLiveActive = gQMeasurementActive = true;
  gHelpFilePath = "/prog/VARNEL.HLP";
  gDatabase().SetSimulationMode(true);  // an open port without a serial line
  gPortOpen = true;
  dialogs.AnswerMessage(Msg::Yes);

  try {
    // ConfirmExit must not return, so reaching FAIL means the process would have gone on.
    ConfirmExit();
    FAIL() << "Yes must end the process";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
  // Help is told to quit once, with the stored help file path and the main window as its owner.
  ASSERT_EQ(help.calls.size(), 1);
  EXPECT_EQ(help.calls[0].command, Help::HELP_QUIT);
  EXPECT_EQ(help.calls[0].helpFile, "/prog/VARNEL.HLP");
  EXPECT_EQ(help.calls[0].owner, &main);
  EXPECT_FALSE(diagnostics.isVisible());
  // Every live flag is cleared, not only the diagnostics one whose window was shown.
  EXPECT_FALSE(gDiagnosticsLiveActive || gStatusLiveActive || gQMeasurementActive);
  EXPECT_FALSE(gPortOpen) << "the port is closed";
  gDatabase().SetSimulationMode(false);
  EXPECT_TRUE(main.isVisible()) << "no window is closed on the way out";
}

TEST_F(ShutdownTest, HiddenDiagnosticsAreLeftAlone) {
  gDiagnosticsLiveActive = true;  // a stale flag; the window is not shown
  CleanUpOnExit();
  EXPECT_EQ(ExistingWindow<FrmDiagnostics>(), nullptr) << "clean-up must not create the window";
  // The flag stays set, so clean-up only acts on a diagnostics window that exists and is shown.
  EXPECT_TRUE(gDiagnosticsLiveActive);
}

// The cases are not configured, configured and still enabled, and configured but switched off;
// only the last writes ScreenSaveActive 1 and the saved file name back. Both ini values are reset
// to off before each case, so a case cannot see what the one before it wrote.
TEST_F(ShutdownTest, ScreenSaverIsRestoredOnlyWhenTheProgramSwitchedItOff) {
  const struct {
    bool configured, enabled, restores;
  } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.configured << c.enabled);
    Profile::WriteWinIni("windows", "ScreenSaveActive", "0");
    Profile::WriteSystemIni("boot", "SCRNSAVE.EXE", "(none)");
    gScreenSaverConfigured = c.configured;
    gScreenSaverEnabled = c.enabled;
    gScreenSaverFile = "flurry.scr";
    CleanUpOnExit();
    EXPECT_EQ(Profile::GetWinIni("windows", "ScreenSaveActive"), c.restores ? "1" : "0");
    EXPECT_EQ(Profile::GetSystemIni("boot", "SCRNSAVE.EXE"), c.restores ? "flurry.scr" : "(none)");
  }
}
