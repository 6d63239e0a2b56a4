/*
 * Checks the main window reached through Window<FrmVNLmain>(): its fixed layout, its timers and
 * starting ticks, its menu captions and shortcuts, which items each unit type sees, and its title.
 * Most tests trigger menu actions and then read globals, menu ticks and labels. Switching to
 * simulation runs the chooser hook at once, while switching back to the actual board only marks
 * the switch pending; the scheduler's next free background tick completes it. TearDown removes the
 * chooser hook and turns off the database's simulation mode, so later tests start on the actual
 * board.
 */
#include <gtest/gtest.h>

#include "calibration/FrmVerify.h"
#include "configuration/FrmAlarms.h"
#include "device/UnitTypes.h"
#include "registertools/frmRegRW.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "connection/FrmComms.h"
#include "controls/sidebar/SideBarHost.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "live/FrmDiagnostics.h"
#include "platform/Profile.h"
#include "support/MouseEvents.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "windows/SideBars.h"
#include "windows/Windows.h"

namespace {

class FrmVNLmainTest : public IsolatedTest {
 protected:
  // Removes the chooser hook and the database's simulation mode that switching tests leave behind.
  void TearDown() override {
    FrmVNLmain::SetSimulatedInstrumentChooser(nullptr);
    gDatabase().SetSimulationMode(false);
    IsolatedTest::TearDown();
  }
  FrmVNLmain& Main() { return Window<FrmVNLmain>(); }
  QAction* Item(const char* name) { return Main().MenuItem(name); }
  // The checked state of a menu item, which shows the menu's ticks.
  bool Ticked(const char* name) { return Item(name)->isChecked(); }
};

}  // namespace

// Both timers are running from the start, and the background timer fires every 1000 ms. The info
// panel's idle text is three spaces, the same text that LauncherHoverWritesTheStatusPanel expects
// after the pointer leaves a launcher.
TEST_F(FrmVNLmainTest, LayoutTitleAndStartState) {
  FrmVNLmain& main = Main();
  EXPECT_EQ(main.windowTitle(), "Varnel V6.2 ");
  EXPECT_EQ(main.centralWidget()->size(), QSize(610, 471));
  EXPECT_EQ(main.minimumSize(), main.maximumSize());
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(main.findChild<QWidget*>("barUnitType")->geometry(), QRect(0, 0, 25, 448));
  auto* info = main.findChild<QLabel*>("PnlInfo");
  EXPECT_EQ(info->geometry(), QRect(0, 448, 609, 25));
  EXPECT_EQ(info->text(), "   ");
  EXPECT_EQ(main.findChild<QLabel*>("LblComPort")->text(), "( No connection )");
  EXPECT_TRUE(main.findChild<QTimer*>("tmrComms")->isActive());
  EXPECT_TRUE(main.findChild<QTimer*>("tmrBkgndChecks")->isActive());
  EXPECT_EQ(main.findChild<QTimer*>("tmrBkgndChecks")->interval(), 1000);
  EXPECT_TRUE(Ticked("MnuActual"));
  EXPECT_FALSE(Ticked("MnuSimulate"));
  EXPECT_FALSE(Ticked("MnuEngineerStatus"));
}

// An empty shortcut in the table becomes an empty QKeySequence, so those items must have no
// shortcut. The Window menu is also checked by object name, which includes its separator.
TEST_F(FrmVNLmainTest, MenuTreeCaptionsAndShortcuts) {
  const struct {
    const char* name;
    const char* caption;
    const char* shortcut;
  } items[] = {
      {"MnuExit", "E&xit", "Ctrl+X"},          {"MnuHealth", "&Health Check", "Ctrl+H"},
      {"MnuRegRW", "&Register Read/Write", "Ctrl+R"}, {"MnuDirect", "&Direct Comms.", "Ctrl+D"},
      {"MnuEngineerStatus", "&Engineer Status", "Ctrl+E"}, {"MnuSimulate", "&Simulate board response", ""},
      {"MnuActual", "&Actual board", ""},      {"MnuNoSS", "&Disable screensaver", ""},
      {"MnuYesSS", "&Enable screensaver", ""}, {"MnuCloseAll", "Close &all", "Ctrl+C"},
      {"MnuComms", "&Communications", ""},     {"MnuBoardCfg", "&Board configuration", ""},
      {"MnuDensReferral", "&Density referral", ""}, {"MnuAlarms", "A&larms", ""},
      {"MnuSpecial", "&Special function", ""}, {"MnuRefViscosity", "&Viscosity referral", ""},
      {"MnuLive", "&Live display", ""},        {"MnuDiags", "&Diagnostics", ""},
      {"MnuStatus", "&Status", ""},            {"MnuWorking", "&Working copies", ""},
      {"MnuVerify", "&Verify calculations", ""}, {"MnuDetails", "&Transducer details", ""},
      {"MnuRegDL", "&Register dump/load", ""}, {"MnuAbout", "&About VNL", "F12"},
  };
  for (const auto& i : items) {
    QAction* a = Item(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    EXPECT_EQ(a->text(), i.caption);
    EXPECT_EQ(a->shortcut(), QKeySequence(i.shortcut)) << i.name;
  }
  QStringList top;
  for (QAction* a : Main().menuBar()->actions()) top << a->text();
  EXPECT_EQ(top, QStringList({"&File", "&Tools", "&Options", "&Window", "&Help"}));
  QStringList window;
  for (QAction* a : Main().findChild<QMenu*>("MnuWindow")->actions()) window << a->objectName();
  EXPECT_EQ(window, QStringList({"MnuCloseAll", "MnuSeparator", "MnuComms", "MnuBoard", "MnuLive", "MnuDiagMain",
                                 "MnuDetails", "MnuRegDL"}));
}

// From the table: only type 5 shows viscosity referral, only type 3 hides the five-item group, and
// only kUnitNone and kUnitLegacy show alarms. Board configuration and health check stay visible
// for every type.
TEST_F(FrmVNLmainTest, MenuVisibilityByUnitType) {
  const struct {
    int32_t unitType;
    bool refViscosity, notDynamic, alarms;
  } cases[] = {
      {kUnitNone, false, true, true}, {kUnitLegacy, false, true, true}, {0, false, true, false},
      {1, false, true, false},        {2, false, true, false},          {3, false, false, false},
      {4, false, true, false},        {5, true, true, false},           {6, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitType);
    gConnectedUnit().SetUnitType(c.unitType);
    // UpdateState applies the visibility for the unit type just set.
    Main().UpdateState();
    EXPECT_EQ(Item("MnuRefViscosity")->isVisible(), c.refViscosity);
    for (const char* name : {"MnuDensReferral", "MnuSpecial", "MnuWorking", "MnuVerify", "MnuRegRW"})
      EXPECT_EQ(Item(name)->isVisible(), c.notDynamic) << name;
    EXPECT_EQ(Item("MnuAlarms")->isVisible(), c.alarms);
    EXPECT_TRUE(Item("MnuBoardCfg")->isVisible());
    EXPECT_TRUE(Item("MnuHealth")->isVisible());
  }
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);
  // Emitting aboutToShow runs the same update without a call to UpdateState, as Verify hiding for
  // kUnitVS31Dynamic shows.
  emit Main().findChild<QMenu*>("MnuWindow")->aboutToShow();  // opening the Window menu updates it
  EXPECT_FALSE(Item("MnuVerify")->isVisible());
}

// Simulation adds the marker to the title, and leaving simulation removes it.
TEST_F(FrmVNLmainTest, TitleForSimulationAndTheOpenPort) {
  gSimulationMode = true;
  Main().BuildTitle();
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 [SIMULATED BOARD RESPONSE] ");
  // The unit type's short name appears only while the port is open; with no
  // port here the title keeps to the simulation marker.
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  Main().BuildTitle();
  // The expected title depends on whether the port is open.
  EXPECT_EQ(Main().windowTitle(), gCommsManager().IsOnline()
                                       ? QString("Varnel V6.2 [SIMULATED BOARD RESPONSE] VS31 Quellmont\u00AE Viscometer ")
                                       : QString("Varnel V6.2 [SIMULATED BOARD RESPONSE] "));
  gSimulationMode = false;
  Main().BuildTitle();
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 ");
}

// With no live view running, Simulate asks nothing. The chooser runs once, with gBusy set and tool
// windows already hidden. Afterwards gBusy and gSimulateSwitching are clear, a pending switch back
// is cancelled, the unit is forgotten and the port label is reset.
TEST_F(FrmVNLmainTest, SwitchToSimulationWithoutLiveViewsAsksNothing) {
  ScriptedDialogs dialogs;
  FrmDiagnostics& diagnostics = Window<FrmDiagnostics>();
  diagnostics.show();
  bool busyWhileChoosing = false;
  int chooserRuns = 0;
  FrmVNLmain::SetSimulatedInstrumentChooser([&] {
    ++chooserRuns;
    busyWhileChoosing = gBusy;
    EXPECT_FALSE(diagnostics.isVisible());  // tool windows are hidden before the chooser
  });
  gLeaveSimulationPending = true;
  gConnectedUnit().Identify();
  // A port text is set, so the reset to "(No connection)" can be seen.
  Main().findChild<QLabel*>("LblComPort")->setText("(COM2)");
  Item("MnuSimulate")->trigger();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(chooserRuns, 1);
  EXPECT_TRUE(busyWhileChoosing);
  EXPECT_FALSE(gBusy);
  EXPECT_FALSE(gSimulateSwitching);
  EXPECT_TRUE(gSimulationMode);
  EXPECT_FALSE(gLeaveSimulationPending);
  EXPECT_FALSE(gConnectedUnit().Identified());
  EXPECT_TRUE(gDatabase().IsSimulationMode());
  EXPECT_TRUE(Ticked("MnuSimulate"));
  EXPECT_FALSE(Ticked("MnuActual"));
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 [SIMULATED BOARD RESPONSE] ");
  EXPECT_EQ(Main().findChild<QLabel*>("LblComPort")->text(), "(No connection)");
  EXPECT_EQ(Window<FrmBoardCfg>().findChild<QLabel*>("LblSerial")->text(), "0");
  EXPECT_EQ(Window<FrmBoardCfg>().findChild<QLabel*>("LblSlave")->text(), "1");
}

// With a live view running, either switch asks one Yes/No question. Answering No runs no chooser,
// keeps the live view, marks nothing pending and leaves the ticks as they were.
TEST_F(FrmVNLmainTest, SwitchQuestionsWhileALiveViewRuns) {
  for (const char* item : {"MnuSimulate", "MnuActual"}) {
    SCOPED_TRACE(item);
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(Msg::No);
    // The mode is set so that the chosen item is a real switch, not the one already ticked.
    gSimulationMode = QString(item) == "MnuActual";
    const bool simTickBefore = Ticked("MnuSimulate");
    gDiagnosticsLiveActive = true;
    int chooserRuns = 0;
    FrmVNLmain::SetSimulatedInstrumentChooser([&] { ++chooserRuns; });
    Item(item)->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString sentence = QString(item) == "MnuSimulate"
                                 ? "Switch to simulation anyway (operation will be stopped and you will need to reconnect)?"
                                 : "Switch to online anyway (operation will be stopped and you will need to reconnect)?";
    EXPECT_EQ(dialogs.LastMessage().text, "An operation is currently in progress. \r\n\n" + sentence);
    EXPECT_EQ(dialogs.LastMessage().title, "Abort Operation");
    EXPECT_EQ(dialogs.LastMessage().style, Msg::YesNo | Msg::Exclamation);
    // No: everything stays as it was.
    EXPECT_EQ(chooserRuns, 0);
    EXPECT_TRUE(gDiagnosticsLiveActive);
    EXPECT_FALSE(gLeaveSimulationPending);
    EXPECT_EQ(Ticked("MnuSimulate"), simTickBefore);
    // The two mode ticks always differ.
    EXPECT_NE(Ticked("MnuSimulate"), Ticked("MnuActual"));
  }
}

// Actual while already on the actual board does nothing. From simulation with a live view running,
// answering Yes stops the view and marks the switch pending. The ticks and windows change at once,
// but the mode and the title stay simulated until a tick with gBusy clear completes the switch.
TEST_F(FrmVNLmainTest, SwitchBackToTheActualBoardCompletesOnTheNextIdleTick) {
  ScriptedDialogs dialogs;
  Item("MnuActual")->trigger();  // already on the actual board: nothing happens
  EXPECT_TRUE(Ticked("MnuActual"));
  EXPECT_FALSE(gLeaveSimulationPending);
  EXPECT_FALSE(WindowVisible<FrmComms>());

  Item("MnuSimulate")->trigger();
  Window<FrmAlarms>().show();
  dialogs.AnswerMessage(Msg::Yes);
  gBoardCfgLiveActive = true;
  Item("MnuActual")->trigger();
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_FALSE(gBoardCfgLiveActive);
  EXPECT_TRUE(gLeaveSimulationPending);
  EXPECT_TRUE(gSimulationMode);
  EXPECT_TRUE(Ticked("MnuActual"));
  EXPECT_FALSE(Ticked("MnuSimulate"));
  EXPECT_TRUE(WindowVisible<FrmComms>());
  EXPECT_FALSE(WindowVisible<FrmAlarms>());
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 [SIMULATED BOARD RESPONSE] ");

  // A busy tick leaves the switch pending.
  gBusy = true;
  Main().Scheduler().BkgndChecksTick();
  EXPECT_TRUE(gSimulationMode);
  gBusy = false;
  Main().Scheduler().BkgndChecksTick();
  EXPECT_FALSE(gSimulationMode);
  EXPECT_FALSE(gLeaveSimulationPending);
  EXPECT_FALSE(gDatabase().IsSimulationMode());
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 ");
}

// Simulate while a switch back is pending cancels it and restores the simulate tick.
TEST_F(FrmVNLmainTest, SimulateAgainCancelsAPendingSwitchBack) {
  Item("MnuSimulate")->trigger();
  Item("MnuActual")->trigger();
  ASSERT_TRUE(gLeaveSimulationPending);
  Item("MnuSimulate")->trigger();
  EXPECT_FALSE(gLeaveSimulationPending);
  EXPECT_TRUE(gSimulationMode);
  EXPECT_TRUE(Ticked("MnuSimulate"));
  EXPECT_FALSE(Ticked("MnuActual"));
}

// For each starting state, the screen-saver ticks are set to match. NoSS writes the ini settings
// only when the screen saver was enabled, and a second NoSS writes nothing. YesSS then writes the
// start's file name back.
TEST_F(FrmVNLmainTest, ScreenSaverItemsWriteTheIniFilesOnce) {
  const struct {
    QString fileAtStart;
    bool enabledAtStart;
  } cases[] = {{"", false}, {"(none)", false}, {"ssmyst.scr", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileAtStart.toStdString());
    QFile::remove(Profile::WinIniPath());
    QFile::remove(Profile::SystemIniPath());
    gScreenSaverFile = c.fileAtStart;
    gScreenSaverEnabled = c.enabledAtStart;
    // Sets the ticks to match the starting state, as the program would show them.
    Main().TickScreenSaverItems(c.enabledAtStart);

    Item("MnuNoSS")->trigger();
    EXPECT_TRUE(Ticked("MnuNoSS"));
    EXPECT_FALSE(Ticked("MnuYesSS"));
    EXPECT_FALSE(gScreenSaverEnabled);
    if (!c.enabledAtStart) {
      EXPECT_FALSE(QFile::exists(Profile::WinIniPath()));  // already ticked: nothing written
    } else {
      EXPECT_EQ(Profile::GetWinIni("windows", "ScreenSaveActive"), "0");
      EXPECT_EQ(Profile::GetSystemIni("boot", "SCRNSAVE.EXE"), "(none)");
    }
    // A marker value that a second NoSS would overwrite if it wrote again.
    Profile::WriteWinIni("windows", "ScreenSaveActive", "untouched");
    Item("MnuNoSS")->trigger();  // a second time writes nothing
    EXPECT_EQ(Profile::GetWinIni("windows", "ScreenSaveActive"), "untouched");

    Item("MnuYesSS")->trigger();
    EXPECT_TRUE(Ticked("MnuYesSS"));
    EXPECT_FALSE(Ticked("MnuNoSS"));
    EXPECT_TRUE(gScreenSaverEnabled);
    EXPECT_EQ(Profile::GetWinIni("windows", "ScreenSaveActive"), "1");
    // The file name written back equals the start's, including the empty one.
    EXPECT_EQ(Profile::GetSystemIni("boot", "SCRNSAVE.EXE", "missing"), c.fileAtStart);
  }
}

// Each trigger flips both the tick and gEngineerStatus.
TEST_F(FrmVNLmainTest, EngineerStatusToggles) {
  EXPECT_FALSE(gEngineerStatus);
  Item("MnuEngineerStatus")->trigger();
  EXPECT_TRUE(Ticked("MnuEngineerStatus"));
  EXPECT_TRUE(gEngineerStatus);
  Item("MnuEngineerStatus")->trigger();
  EXPECT_FALSE(gEngineerStatus);
}

// Hovering a launcher picture writes its description to the panel. Moving over bare window area
// restores the idle three spaces.
TEST_F(FrmVNLmainTest, LauncherHoverWritesTheStatusPanel) {
  auto* info = Main().findChild<QLabel*>("PnlInfo");
  MouseEvents::Move(Main().findChild<QLabel*>("picDiagnostics"));
  EXPECT_EQ(info->text(), "Provides status information and calculation verification");
  MouseEvents::Move(Main().centralWidget(), {150, 300});
  EXPECT_EQ(info->text(), "   ");
}

// Answering No to the exit question leaves the program running, and the question is asked exactly
// once.
TEST_F(FrmVNLmainTest, ExitAsksAndNoKeepsTheProgramRunning) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(Msg::No);
  Item("MnuExit")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Exit Varnel");
}

// With no port open, the main side bar shows no caption and a white background whatever unit type
// it is given.
TEST_F(FrmVNLmainTest, SideBarBlendsIntoTheWindowWhileNoPortIsOpen) {
  com::ControlHost* bar = Main().SideBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->Control(), nullptr);  // the side-bar control was created by its class identifier
  ShowUnitTypeOnSideBars(5);
  EXPECT_EQ(bar->Property(com::DISPID_CAPTION).AsText("x"), "");
  EXPECT_EQ(bar->Property(com::DISPID_BACKCOLOR).AsI4(), static_cast<int32_t>(com::ToOleColor(Qt::white)));
}

// Device windows' bars follow the connected unit when it is identified or forgotten, even with the
// port closed. Windows that exist are updated, windows that do not exist are not created for it,
// and a window made later shows the current unit. The main side bar stays blank.
TEST_F(FrmVNLmainTest, DeviceWindowsShowTheUnitWhateverThePortState) {
  Main();
  Window<FrmAlarms>();
  ASSERT_EQ(ExistingWindow<FrmVerify>(), nullptr);
  const auto expectBar = [](com::ControlHost* deviceBar, int32_t type, const char* window) {
    ASSERT_NE(deviceBar, nullptr) << window;
    ASSERT_NE(deviceBar->Control(), nullptr) << window;
    EXPECT_EQ(deviceBar->Property(com::DISPID_CAPTION).AsText("x"), UnitTypeDescription(type, true)) << window;
    EXPECT_EQ(deviceBar->Property(com::DISPID_BACKCOLOR).AsI4(),
              static_cast<int32_t>(com::ToOleColor(UnitTypeBackColor(type))))
        << window;
  };
  // The unit identified with the port closed: the windows follow the model.
  gConnectedUnit().SetUnitType(6);
  gConnectedUnit().Identify();
  expectBar(ExistingWindow<FrmAlarms>()->barUnitType, 6, "FrmAlarms");
  // The main window's bar stays empty while no port is open, even with a unit identified.
  EXPECT_EQ(Main().SideBar()->Property(com::DISPID_CAPTION).AsText("x"), "");
  // A window that did not exist is not made for its bar; made later, it shows the unit.
  EXPECT_EQ(ExistingWindow<FrmVerify>(), nullptr);
  EXPECT_EQ(ExistingWindow<frmRegRW>(), nullptr);
  expectBar(Window<FrmVerify>().barUnitType, 6, "FrmVerify");
  // The unit gone: the bars show none, also on a window made afterwards.
  gConnectedUnit().Forget();
  expectBar(ExistingWindow<FrmAlarms>()->barUnitType, kUnitNone, "FrmAlarms");
  expectBar(ExistingWindow<FrmVerify>()->barUnitType, kUnitNone, "FrmVerify");
  expectBar(Window<frmRegRW>().barUnitType, kUnitNone, "frmRegRW");
}
