/*
 * Checks the commands behind the main window's pictures and menu items that open tool windows.
 * Through the GuardTest fixture a simulated unit is connected or not, and each command's guard is
 * tried first. Without a port only the no-port message and the communications window appear; while
 * switching into simulation nothing opens; a changed device stops the command and closes the port.
 * Once a command is allowed, the tests check the questions before board configuration, the
 * register reads and writes counted on the simulator, the focused widget, and the live-view and
 * abortable flags. They also check menu items that bring an open window forward or press a parent
 * window's button after the command returns.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/BackgroundChecks.h"
#include "app/FrmAlert.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "configuration/BoardCfgLive.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "configuration/frmDynamicBoardCfg.h"
#include "connection/FrmDirect.h"
#include "device/ConnectedUnit.h"
#include "live/FrmDetails.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmHealthCheck.h"
#include "live/FrmLiveDisp.h"
#include "live/FrmStatus.h"
#include "live/HealthCheckFakes.h"
#include "platform/Cursor.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/frmRegRW.h"
#include "support/MouseEvents.h"
#include "tests/app/GuardFixture.h"
#include "windows/FrmPleaseWait.h"
#include "windows/WindowServices.h"

namespace {

// The guard's refusal text when no port is open; each refused command shows exactly this one
// message.
const QString kNoPort = QStringLiteral("You have not opened a communications port yet.");
const QString kHartQuestion = QStringLiteral("HART board detected (configuration may be set by HART). Proceed anyway?");
const QString kOptionQuestion =
    QStringLiteral("Option board detected (configuration is overridden by option board). Proceed anyway?");
// Status-register bit the tests set or clear to report an option board.
constexpr int kOptionBoardBit = 128;

class ToolWindowCommandsTest : public GuardTest {
 protected:
  // Every tool window the commands open, by name, whether it is shown.
  static QStringList VisibleToolWindows() {
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() != "FrmVNLmain" && w->objectName() != "FrmAlert") names << w->objectName();
    names.sort();
    return names;
  }
  // Texts of all recorded message boxes, in the order shown, for comparing against expected
  // question lists.
  QStringList Messages() const {
    QStringList texts;
    for (const MessageRequest& m : dialogs.messages) texts << m.text;
    return texts;
  }
  // Counts the clicks that command causes on button. A click before processEvents fails the test,
  // because the command must post the press rather than click directly; the press lands only when
  // events run.
  static int Presses(QAbstractButton* button, const std::function<void()>& command) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    command();
    EXPECT_EQ(clicks.count(), 0) << "the press is queued";
    QCoreApplication::processEvents();
    return static_cast<int>(clicks.count());
  }
};

// Pairs a trace name with the free function a picture or menu item runs, for table-driven loops.
struct Command {
  const char* name;
  std::function<void()> run;
};

// Commands that check for an open port before opening their window. The simulation-switch test
// skips the last two.
const Command kGuardedCommands[] = {
    {"board configuration", picBoardConfiguration_Click},
    {"data logging", picDataLogging_Click},
    {"diagnostics", picDiagnostics_Click},
    {"transducer details", picTransducerDetails_Click},
    {"register dump/load", picRegisterDumpLoad_Click},
    {"health check", MnuHealth_Click},
    {"register read/write", MnuRegRW_Click},
};

}  // namespace

// Each command, with no unit connected, shows only the no-port message and the communications
// window. gBusy stays clear, and no board read, details read or health check happens.
TEST_F(ToolWindowCommandsTest, WithoutAPortOnlyTheNoPortMessageAndTheConnectionWindow) {
  for (const Command& c : kGuardedCommands) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    c.run();
    EXPECT_EQ(Messages(), QStringList{kNoPort});
    EXPECT_EQ(VisibleToolWindows(), QStringList{"FrmComms"});
    // Hidden so the next command's visible-window check starts empty.
    Comms().hide();
    EXPECT_FALSE(gBusy);
  }
  EXPECT_EQ(boardReads + detailReads + healthChecks, 0);
}

TEST_F(ToolWindowCommandsTest, CommunicationsFocusesThePortOfThePortLabel) {
  struct Case {
    const char* caption;
    int button;
  };
  // The port number in the caption picks button number minus one (COM5 gives 4, COM8 gives 7). A
  // caption without a port number focuses button 0.
  const Case cases[] = {{"(COM5)", 4}, {"(COM1)", 0}, {"(COM8)", 7}, {"(No connection)", 0}, {"( No connection )", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Main().ShowComPortCaption(QString::fromLatin1(c.caption));
    picCommunications_Click();
    EXPECT_TRUE(Comms().isVisible());
    EXPECT_EQ(Comms().focusWidget(), Comms().BtnCOM[c.button]);
    Comms().hide();
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ToolWindowCommandsTest, NothingOpensWhileSwitchingIntoSimulation) {
  // A unit is connected and the please-wait window is up, yet with gSimulateSwitching set every
  // command here, communications included, shows nothing, asks nothing and sends no simulator
  // request.
  ConnectUnit();
  gSimulateSwitching = true;
  Window<FrmPleaseWait>().show();
  for (const Command& c : kGuardedCommands) {
    if (QString(c.name) == "health check" || QString(c.name) == "register read/write") continue;  // not guarded so
    SCOPED_TRACE(c.name);
    c.run();
  }
  picCommunications_Click();
  EXPECT_TRUE(VisibleToolWindows().isEmpty()) << VisibleToolWindows().join(",").toStdString();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_FALSE(gBusy);
}

TEST_F(ToolWindowCommandsTest, AChangedDeviceStopsTheCommand) {
  // The identity read back differs from the connected one in type and serial number. The command
  // shows the changed-device message, opens nothing and closes the port.
  ConnectUnit({.unitType = kUnitVS31Quellmont, .serialNumber = 1});
  sim.SetIdentity(1, {.unitType = kUnitFQ11, .serialNumber = 2});
  picRegisterDumpLoad_Click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("The attached device appears to have been changed."));
  EXPECT_TRUE(VisibleToolWindows().isEmpty());
  EXPECT_FALSE(gPortOpen);
}

TEST_F(ToolWindowCommandsTest, LauncherCommandRunsTheAlarmCheck) {
  ConnectUnit();
  // The status value and the due poll make the alarm check raise the alert. The dump/load command
  // runs that check before opening its own window, so both windows show and the filename box has
  // focus.
  sim.SetRegister(1, StatusBits::kRegister, 1 | 0x4);
  AlarmPollDue();
  picRegisterDumpLoad_Click();
  EXPECT_TRUE(Window<FrmAlert>().isVisible());
  EXPECT_TRUE(Window<FrmDumpLoad>().isVisible());
  EXPECT_EQ(Window<FrmDumpLoad>().focusWidget(), Window<FrmDumpLoad>().TxtFilename);
}

// The HART question comes first and the option-board question second, each asked only when that
// board is fitted. A No stops at once, so no later question is asked and the window stays closed.
// In every case the status register is read exactly once, and busy, please-wait and hourglass are
// all cleared afterwards.
TEST_F(ToolWindowCommandsTest, BoardConfigurationQuestions) {
  struct Case {
    const char* name;
    bool hart;
    bool option;
    QList<int> answers;
    QStringList questions;
    bool opened;
  };
  const Case cases[] = {
      {"neither board", false, false, {}, {}, true},
      {"both, No to HART", true, true, {Msg::No}, {kHartQuestion}, false},
      {"both, Yes to both", true, true, {Msg::Yes, Msg::Yes}, {kHartQuestion, kOptionQuestion}, true},
      {"both, No to option", true, true, {Msg::Yes, Msg::No}, {kHartQuestion, kOptionQuestion}, false},
      {"option only, Yes", false, true, {Msg::Yes}, {kOptionQuestion}, true},
      {"HART only, Yes", true, false, {Msg::Yes}, {kHartQuestion}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = c.hart});
    const int32_t status = sim.Register(1, StatusBits::kRegister);
    // Only bit 128 changes; the simulator's other status bits are kept.
    sim.SetRegister(1, StatusBits::kRegister, c.option ? status | kOptionBoardBit : status & ~kOptionBoardBit);
    // Queued answers are used, in order, by the next message boxes.
    for (int a : c.answers) dialogs.AnswerMessage(a);
    boardReads = 0;
    gBoardCfgLiveActive = false;
    picBoardConfiguration_Click();
    EXPECT_EQ(Messages(), c.questions);
    for (const MessageRequest& m : dialogs.messages) {
      EXPECT_EQ(m.title, "WARNING!");
      EXPECT_EQ(m.style, Msg::YesNo | Msg::Exclamation | Msg::DefaultButton2);
    }
    EXPECT_EQ(ReadsOf(StatusBits::kRegister), 1);
    EXPECT_EQ(Window<FrmBoardCfg>().isVisible(), c.opened);
    EXPECT_EQ(boardReads, c.opened ? 1 : 0);
    EXPECT_EQ(gBoardCfgLiveActive, c.opened);
    EXPECT_EQ(gConnectedUnit().HARTBoardFitted(), c.hart);
    EXPECT_FALSE(gBusy);
    EXPECT_FALSE(Window<FrmPleaseWait>().isVisible());
    EXPECT_FALSE(Cursor::IsHourglass());
    Window<FrmBoardCfg>().hide();
    // Closing the port lets the next case connect afresh.
    gCommsManager().ClosePort();
  }
}

TEST_F(ToolWindowCommandsTest, BackgroundTimerStaysIdleForTheWholeBoardConfigurationCommand) {
  // The command yields to window events while it shows its please-wait
  // window; a background tick due then must find it busy, however long the
  // command has taken in real time.
  ConnectUnit({.unitType = kUnitLegacy});
  // Interval 0 makes the background timer fire at every event yield, the worst case for the
  // command's busy state.
  Main().findChild<QTimer*>("tmrBkgndChecks")->setInterval(0);  // due at every yield
  picBoardConfiguration_Click();
  EXPECT_EQ(ReadsOf(StatusBits::kRegister), 1) << "no fork start-up check meanwhile";
  EXPECT_TRUE(Window<FrmBoardCfg>().isVisible());
  EXPECT_FALSE(gBusy);
}

// With the window already open, a second run still asks the HART question but does not read the
// board again; it only sets the live flag back.
TEST_F(ToolWindowCommandsTest, BoardConfigurationOpenAlreadyAsksAgainButDoesNotRead) {
  ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
  dialogs.AnswerMessage(Msg::Yes);
  picBoardConfiguration_Click();
  ASSERT_EQ(boardReads, 1);
  gBoardCfgLiveActive = false;
  dialogs.AnswerMessage(Msg::Yes);
  picBoardConfiguration_Click();
  EXPECT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(boardReads, 1);
  EXPECT_TRUE(Window<FrmBoardCfg>().isVisible());
  EXPECT_TRUE(gBoardCfgLiveActive);
}

// The read names the stop once; no live view starts to name it again.
TEST_F(ToolWindowCommandsTest, StoppedBoardConfigurationReadEndsTheWindowWithoutASecondNotice) {
  // abortBoardRead makes the fake read stop partway. Afterwards both abort flags are clear, the
  // main window is enabled again, the window is closed and no live view runs, so a later
  // live-display update adds no message.
  ConnectUnit();
  abortBoardRead = true;
  Main().setEnabled(false);  // as the read leaves it when stopped
  picBoardConfiguration_Click();
  EXPECT_EQ(boardReads, 1);
  EXPECT_FALSE(gBoardCfgLiveActive);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(gAbortableOperation);
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_FALSE(Window<FrmBoardCfg>().isVisible());
  UpdateBoardCfgLiveDisplay();
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ToolWindowCommandsTest, MinimisedBoardConfigurationIsShownWithoutChecks) {
  ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
  // A minimised board configuration window is simply shown again, with the flag cleared: no
  // question, no read and no live view.
  gBoardCfgMinimised = true;
  picBoardConfiguration_Click();
  EXPECT_TRUE(Window<FrmBoardCfg>().isVisible());
  EXPECT_FALSE(gBoardCfgMinimised);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(boardReads, 0);
  EXPECT_FALSE(gBoardCfgLiveActive);
}

TEST_F(ToolWindowCommandsTest, DynamicViscometerOpensItsOwnWindowWithoutQuestions) {
  ConnectUnit({.unitType = kUnitVS31Dynamic, .hartBoard = true});
  ASSERT_EQ(gConnectedUnit().UnitType(), 3);
  // The dynamic type opens its own window and starts the live view without the HART question, even
  // though a HART board is fitted.
  picBoardConfiguration_Click();
  EXPECT_TRUE(Window<frmDynamicBoardCfg>().isVisible());
  EXPECT_FALSE(Window<FrmBoardCfg>().isVisible());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(gBoardCfgLiveActive);
  EXPECT_FALSE(gBusy);
  // Viscosity referral then opens that window only and presses nothing.
  QSignalSpy presses(Window<FrmBoardCfg>().BtnCfgRefVisc, &QAbstractButton::clicked);
  MnuRefViscosity_Click();
  QCoreApplication::processEvents();
  EXPECT_EQ(presses.count(), 0);
  EXPECT_FALSE(Window<FrmBoardCfg>().isVisible());
}

TEST_F(ToolWindowCommandsTest, DiagnosticsSavesTheAveragingIndexOnceAndWritesZero) {
  ConnectUnit();
  // Register 9 holds 4. The command saves that value in gSavedAveragingIndex and writes 0 exactly
  // once.
  sim.SetRegister(1, 9, 4);
  // A double click on the picture runs the command once.
  MouseEvents::DoubleClick(Main().findChild<QWidget*>("picDiagnostics"));
  EXPECT_EQ(WritesOf(9), 1);
  EXPECT_EQ(gSavedAveragingIndex, 4);
  EXPECT_EQ(sim.Register(1, 9), 0);
  FrmDiagnostics& diag = Window<FrmDiagnostics>();
  EXPECT_TRUE(diag.isVisible());
  EXPECT_EQ(diag.LblQ->text(), ".....");
  EXPECT_EQ(diag.focusWidget(), diag.BtnOK);
  EXPECT_TRUE(gDiagnosticsLiveActive);
  EXPECT_TRUE(gAbortableOperation);
  // A second start while the view runs only brings the window forward.
  picDiagnostics_Click();
  EXPECT_EQ(gSavedAveragingIndex, 4);
  EXPECT_EQ(WritesOf(9), 1);
}

// A live view's window closed the ordinary way ends the view's run: no
// Abort is offered afterwards for a view that is gone.
TEST_F(ToolWindowCommandsTest, ClosingALiveViewWindowEndsItsAbortableRun) {
  // Each view is opened, then closed by its OK button, by a title-bar close, or by HideOtherForms
  // switching to another window. All three ways must clear gAbortableOperation.
  const struct {
    const char* name;
    void (*open)();
    void (*close)();
  } cases[] = {
      {"board configuration, OK", picBoardConfiguration_Click, [] { Window<FrmBoardCfg>().BtnOK->click(); }},
      {"board configuration, title bar", picBoardConfiguration_Click, [] { Window<FrmBoardCfg>().close(); }},
      {"board configuration, another window", picBoardConfiguration_Click, [] { HideOtherForms("Details"); }},
      {"diagnostics, OK", picDiagnostics_Click, [] { Window<FrmDiagnostics>().BtnOK->click(); }},
      {"diagnostics, title bar", picDiagnostics_Click, [] { Window<FrmDiagnostics>().close(); }},
      {"diagnostics, another window", picDiagnostics_Click, [] { HideOtherForms("Details"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectUnit();
    ASSERT_FALSE(gAbortableOperation);
    c.open();
    ASSERT_TRUE(gAbortableOperation) << "the open view offers Abort";
    c.close();
    EXPECT_FALSE(gAbortableOperation);
    // Closing the port lets ConnectUnit start each case afresh.
    gCommsManager().ClosePort();
  }
}

TEST_F(ToolWindowCommandsTest, DiagnosticsEnablesTheHartFlagOfTheStatusWindow) {
  // Flag label 4 of the status window is enabled exactly when the unit has a HART board.
  for (bool hart : {true, false}) {
    SCOPED_TRACE(hart);
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = hart});
    picDiagnostics_Click();
    EXPECT_EQ(Window<FrmStatus>().LblFlags[4]->isEnabled(), hart);
    Window<FrmDiagnostics>().hide();
    // Reset together with the window and port so the next case opens diagnostics afresh.
    gDiagnosticsLiveActive = false;
    gCommsManager().ClosePort();
  }
}

TEST_F(ToolWindowCommandsTest, CommandsOpenTheirWindowWithTheFocusSet) {
  // Each command focuses its own widget, and the details read and the health check each run once.
  // No window is closed in between, so all four are visible at the end.
  ConnectUnit();
  picDataLogging_Click();
  EXPECT_EQ(Window<FrmLiveDisp>().focusWidget(), Window<FrmLiveDisp>().BtnStart);
  picTransducerDetails_Click();
  EXPECT_EQ(Window<FrmDetails>().focusWidget(), Window<FrmDetails>().BtnOK);
  EXPECT_EQ(detailReads, 1);
  MnuHealth_Click();
  EXPECT_EQ(Window<FrmHealthCheck>().focusWidget(), Window<FrmHealthCheck>().BtnOK);
  EXPECT_EQ(healthChecks, 1);
  MnuRegRW_Click();
  EXPECT_EQ(Window<frmRegRW>().focusWidget(), Window<frmRegRW>().TxtRegister);
  EXPECT_EQ(VisibleToolWindows(), (QStringList{"FrmDetails", "FrmHealthCheck", "FrmLiveDisp", "frmRegRW"}));
  EXPECT_FALSE(gBusy);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Closed from its title bar, the register editor is deleted; opened again,
// it lists the unit's registers as the first one did.
TEST_F(ToolWindowCommandsTest, TheRegisterEditorOpenedAgainAfterItsCloseListsTheRegisters) {
  ConnectUnit();
  MnuRegRW_Click();
  const int listed = Window<frmRegRW>().LstRegister->count();
  const QString first = Window<frmRegRW>().TxtRegister->text();
  ASSERT_GT(listed, 0);
  // A title-bar close only schedules deletion. Sending the deferred deletes makes ExistingWindow
  // return null, so the second command builds a new editor that must list the same registers.
  Window<frmRegRW>().close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(ExistingWindow<frmRegRW>(), nullptr);
  MnuRegRW_Click();
  EXPECT_EQ(Window<frmRegRW>().LstRegister->count(), listed);
  EXPECT_EQ(Window<frmRegRW>().TxtRegister->text(), first);
}

TEST_F(ToolWindowCommandsTest, HealthCheckCommandDuringARunOnlyBringsItForward) {
  ConnectUnit();
  FrmHealthCheck& window = Window<FrmHealthCheck>();
  FakeDump dump;
  int commandsRun = 0;
  // The first register read hides the window, runs the health command again and requests an abort.
  // The nested command finds a check already running and only shows the window, so healthChecks
  // stays 0 and the window ends visible.
  const HealthCheck::Device device{[&](int16_t) {
                                     if (commandsRun++ == 0) {
                                       window.hide();
                                       MnuHealth_Click();
                                       gAbortRequested = true;
                                     }
                                     return QVariant(1);
                                   },
                                   [] { return 0.0f; }};
  HealthCheck::PerformHealthCheck(window, dump, device, [](const QString&) { return true; });
  EXPECT_EQ(healthChecks, 0);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(ToolWindowCommandsTest, DirectCommsEmptiesTheReplyAndNeedsNoPort) {
  // Stale reply text the command must clear; no unit is connected, since direct comms needs no
  // port.
  Window<FrmDirect>().TxtReceived->setText("01, 03");
  MnuDirect_Click();
  EXPECT_TRUE(Window<FrmDirect>().isVisible());
  EXPECT_EQ(Window<FrmDirect>().TxtReceived->text(), "");
  EXPECT_EQ(Window<FrmDirect>().focusWidget(), Window<FrmDirect>().TxtTransmit);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ToolWindowCommandsTest, MenuItemsBringAnOpenWindowForward) {
  // No port: the picture commands would refuse; open windows come forward instead.
  const Command items[] = {{"MnuComms", MnuComms_Click}, {"MnuLive", MnuLive_Click},
                           {"MnuDiags", MnuDiags_Click}, {"MnuDetails", MnuDetails_Click},
                           {"MnuRegDL", MnuRegDL_Click}};
  Comms().show();
  Window<FrmLiveDisp>().show();
  Window<FrmDiagnostics>().show();
  Window<FrmDetails>().show();
  Window<FrmDumpLoad>().show();
  // RunMenuItem dispatches by the item's object name. Every window is already open, so each item
  // only raises it: no message and no details read.
  for (const Command& c : items) {
    SCOPED_TRACE(c.name);
    ToolWindowCommands::RunMenuItem(QString::fromLatin1(c.name));
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(detailReads, 0);
  EXPECT_EQ(VisibleToolWindows().size(), 5);
}

TEST_F(ToolWindowCommandsTest, MenuItemsPressTheParentsButton) {
  struct Case {
    const char* item;
    QWidget* own;
    QWidget* parent;
    QAbstractButton* button;
  };
  // A unit that has the viscosity referral.
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  FrmDiagnostics& diag = Window<FrmDiagnostics>();
  // Density referral has no own window in the table, so its middle step is skipped.
  const Case cases[] = {
      {"MnuDensReferral", nullptr, &cfg, cfg.BtnRefCfg},
      {"MnuAlarms", &Window<FrmAlarms>(), &cfg, cfg.BtnCfgAlarms},
      {"MnuSpecial", &Window<FrmSpecFN>(), &cfg, cfg.BtnCfgSpecFN},
      {"MnuRefViscosity", &Window<FrmViscRef>(), &cfg, cfg.BtnCfgRefVisc},
      {"MnuStatus", &Window<FrmStatus>(), &diag, diag.BtnStatus},
      {"MnuWorking", &Window<FrmWorking>(), &diag, diag.BtnWorking},
      {"MnuVerify", &Window<FrmVerify>(), &diag, diag.BtnVerify},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const QString item = QString::fromLatin1(c.item);
    // Parent open: its button is pressed once, after the command.
    c.parent->show();
    EXPECT_EQ(Presses(c.button, [&] { ToolWindowCommands::RunMenuItem(item); }), 1);
    // Own window open: it comes forward, nothing is pressed.
    if (c.own) {
      c.own->show();
      EXPECT_EQ(Presses(c.button, [&] { ToolWindowCommands::RunMenuItem(item); }), 0);
      c.own->hide();
    }
    // Parent closed and no port: the parent's guard refuses, nothing is pressed.
    c.parent->hide();
    dialogs.messages.clear();
    // With no port, the parent's guard shows only the no-port message together with the
    // communications window, which is hidden for the next item.
    EXPECT_EQ(Presses(c.button, [&] { ToolWindowCommands::RunMenuItem(item); }), 0);
    EXPECT_EQ(Messages(), QStringList{kNoPort});
    Comms().hide();
  }
}

TEST_F(ToolWindowCommandsTest, ViscosityReferralFollowsTheUnitNotTheButton) {
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  cfg.show();
  cfg.BtnCfgRefVisc->show();
  // The referral presses its button only for the Quellmont type, whether the button is shown or
  // hidden. The three other types press nothing even with the button visible.
  for (const int32_t type : {kUnitVS31Dynamic, kUnitVS31Lenvara, kUnitTR21Standard}) {
    gConnectedUnit().SetUnitType(type);
    EXPECT_EQ(Presses(cfg.BtnCfgRefVisc, [] { MnuRefViscosity_Click(); }), 0) << type;
  }
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  cfg.BtnCfgRefVisc->hide();
  EXPECT_EQ(Presses(cfg.BtnCfgRefVisc, [] { MnuRefViscosity_Click(); }), 1);
}

TEST_F(ToolWindowCommandsTest, MenuItemOpensTheParentThroughItsGuard) {
  ConnectUnit();
  FrmDiagnostics& diag = Window<FrmDiagnostics>();
  // With a port open, the status item opens diagnostics through its guard, starts its live view
  // and then presses the status button once.
  EXPECT_EQ(Presses(diag.BtnStatus, [] { MnuStatus_Click(); }), 1);
  EXPECT_TRUE(diag.isVisible());
  EXPECT_TRUE(gDiagnosticsLiveActive);
}

TEST_F(ToolWindowCommandsTest, CloseAllHidesEveryToolWindow) {
  // Run first with nothing open, where it must leave nothing visible. Through RunMenuItem it then
  // hides all four windows and clears gBoardCfgLiveActive and gAbortRequested.
  MnuCloseAll_Click();
  EXPECT_TRUE(VisibleToolWindows().isEmpty());
  Comms().show();
  Window<FrmBoardCfg>().show();
  Window<FrmDetails>().show();
  Window<FrmDirect>().show();
  gBoardCfgLiveActive = true;
  ToolWindowCommands::RunMenuItem(QStringLiteral("MnuCloseAll"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(VisibleToolWindows().isEmpty()) << VisibleToolWindows().join(",").toStdString();
  EXPECT_FALSE(gBoardCfgLiveActive);
  EXPECT_FALSE(gAbortRequested);
}

TEST_F(ToolWindowCommandsTest, BoardConfigurationMenuItemDoesNothing) {
  // This item maps to no action: no window and no message.
  ToolWindowCommands::RunMenuItem(QStringLiteral("MnuBoardCfg"));
  EXPECT_TRUE(VisibleToolWindows().isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ToolWindowCommandsTest, InstalledOnTheMainWindow) {
  // Install connects the menu and launcher handlers on the main window; clicking the LblCommsSetup
  // label opens communications. Both handlers are cleared at the end so they do not outlive this
  // test.
  ToolWindowCommands::Install();
  Main().MenuItem("MnuDirect")->trigger();
  EXPECT_TRUE(Window<FrmDirect>().isVisible());
  MouseEvents::Click(Main().findChild<QWidget*>("LblCommsSetup"));
  EXPECT_TRUE(Comms().isVisible());
  FrmVNLmain::SetLauncherCommandHandler(nullptr);
  FrmVNLmain::SetMenuCommandHandler(nullptr);
}
