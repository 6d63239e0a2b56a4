/*
 * Exercises the board configuration window against a simulated unit: which outputs, groups and
 * buttons it shows for each unit type and fitted board, what the pulse output and density referral
 * switches write, which companion windows its buttons open, and how closing or minimising sets the
 * shared global flags. `Fitted` records the unit and then runs `UpdateState`, so every check sees
 * the window already fitted to that unit. `Register` reads back through the database, and several
 * tests capture state from a zero-delay timer that fires while the click handler is still running.
 * Together these show what the window does mid-operation as well as afterwards.
 */
#include "configuration/FrmBoardCfg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "SimulatedUnitFixture.h"
#include "app/BackgroundTimers.h"
#include "base/VbNumber.h"
#include "configuration/FrmAPIref.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmMatRef.h"
#include "configuration/FrmSpecFN.h"
#include "configuration/FrmViscRef.h"
#include "device/ConnectedUnit.h"
#include "live/FrmLiveDisp.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/OptionGroup.h"
#include "platform/forms/Shapes.h"
#include "support/FakeClock.h"
#include "windows/Windows.h"

namespace {

// Fixture shared by every test below. It builds the window once through `Window<FrmBoardCfg>()`
// and refits it to whichever unit a test asks for.
class FrmBoardCfgTest : public SimulatedUnitTest {
 protected:
  FrmBoardCfg& Cfg() { return Window<FrmBoardCfg>(); }
  // The unit must be set before `UpdateState`, because the update reads the unit type and the
  // fitted boards to decide what to show.
  FrmBoardCfg& Fitted(int32_t unitType, bool secondOutput = false, bool hart = false) {
    Unit(unitType, secondOutput, hart);
    Cfg().UpdateState();
    return Cfg();
  }
  // A missing or non-numeric value becomes -999, so it fails a comparison with 0 or 1 instead of
  // passing by accident.
  static double Register(int16_t reg) { return ToDouble(gDatabase().GetValue(reg)).value_or(-999); }
};

// Right edge in parent coordinates; for example, x 100 and width 50 give 150.
int RightEdge(const QWidget* w) { return w->x() + w->width(); }

}  // namespace

TEST_F(FrmBoardCfgTest, EveryControlIsThereByName) {
  const char* names[] = {"barUnitType", "Label4", "LblSlave", "Label3", "LblSerial", "Label6", "LblUnitType", "Line1",
                         "Label1", "ShpBackPanel", "LblAnalogueNumber_2", "GgeAnalogue_2", "Txt4Val_2", "Txt20Val_2",
                         "ShpAlarm_2", "Label2", "LblOutVar_2", "CmbOutVar_2", "Label7", "LblValue_2", "LblOutUnits_2",
                         "CmbOutUnits_2", "Label27", "Line3", "Frame1", "BtnMatrix", "BtnAPI", "BtnRefCfg",
                         "fraSpecialFN", "LblFNtype", "BtnCfgSpecFN", "LblPulseOutput", "BtnFrequency", "BtnAlarms",
                         "LinCalculations", "FraViscosityReferral", "BtnCfgRefVisc", "LblAlarmCoverage",
                         "BtnCfgAlarms", "LinAlarmCoverage", "linAlarms2", "Label5", "Label8", "TxtPressure",
                         "LblPressUnits", "CmbPressUnits", "Label13", "Label15", "LblAvg", "CmbAvg", "PicMoonPhase",
                         "BtnOK", "Line2", "Line4", "Line5"};
  for (const char* name : names) EXPECT_TRUE(Cfg().findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(Cfg().windowTitle(), "Board Configuration");
  EXPECT_EQ(Cfg().size(), QSize(569, 401));
  // Geometry is designed in twips and converted through `Twips::Rect`, so this checks the
  // conversion as well as the position.
  EXPECT_EQ(Cfg().Txt4Val[1]->geometry(), Twips::Rect(3660, 1500, 1050, 285));
  EXPECT_TRUE(Cfg().Label6->isHidden());
  EXPECT_TRUE(Cfg().CmbOutVar[0]->isHidden());
  EXPECT_TRUE(Cfg().ShpAlarm[0]->isHidden());
  EXPECT_EQ(Cfg().BtnRefCfg->text(), "Configure...");
  EXPECT_EQ(Cfg().Frame1->title(), "Density Referral");
}

TEST_F(FrmBoardCfgTest, TabOrderStartsWithOkThenTheRangeBoxes) {
  FrmBoardCfg& cfg = Cfg();
  const QWidget* order[] = {cfg.BtnOK,     cfg.Txt4Val[0], cfg.Txt20Val[0], cfg.Txt4Val[1],
                            cfg.Txt20Val[1], cfg.Txt4Val[2], cfg.Txt20Val[2]};
  // Each expected widget must be the next focusable one after the one before it.
  for (size_t i = 1; i < std::size(order); ++i) {
    const QWidget* next = order[i - 1]->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, order[i]) << i;
  }
}

// `last` is the index of the right-most visible output. Type 0 without a second output shows only
// output 1. Type 5 with one shows outputs 1 and 2. A legacy unit shows its third output only when
// a HART board is fitted.
TEST_F(FrmBoardCfgTest, OutputsAndBackPanelFollowTheUnit) {
  struct Case {
    const char* unit;
    int32_t type;
    bool secondOutput, hart;
    bool shown2, shown3, enabled3;
    int last;
  };
  const Case cases[] = {
      {"Veltrix without register 11", 0, false, false, false, false, false, 0},
      {"Veltrix with register 11", 5, true, false, true, false, false, 1},
      {"legacy with HART board", kUnitLegacy, false, true, true, true, true, 2},
      {"legacy without HART board", kUnitLegacy, false, false, true, false, false, 1},
  };
  for (const Case& c : cases) {
    FrmBoardCfg& cfg = Fitted(c.type, c.secondOutput, c.hart);
    EXPECT_FALSE(cfg.Txt4Val[0]->isHidden()) << c.unit;
    for (QWidget* w : {(QWidget*)cfg.LblAnalogueNumber[1], (QWidget*)cfg.GgeAnalogue[1], (QWidget*)cfg.Txt4Val[1],
                       (QWidget*)cfg.Txt20Val[1], (QWidget*)cfg.LblOutVar[1], (QWidget*)cfg.LblValue[1],
                       (QWidget*)cfg.LblOutUnits[1]})
      EXPECT_EQ(!w->isHidden(), c.shown2) << c.unit << " " << w->objectName().toStdString();
    EXPECT_EQ(!cfg.Txt20Val[2]->isHidden(), c.shown3) << c.unit;
    EXPECT_EQ(!cfg.GgeAnalogue[2]->isHidden(), c.shown3) << c.unit;
    // The back panel must run from the left of the first 4 mA box to the right edge of the last
    // visible 20 mA box, so it resizes with the outputs shown.
    EXPECT_EQ(cfg.ShpBackPanel->width(), RightEdge(cfg.Txt20Val[c.last]) - cfg.Txt4Val[0]->x()) << c.unit;
    if (c.type == kUnitLegacy) {
      for (QWidget* w : {(QWidget*)cfg.Txt4Val[2], (QWidget*)cfg.Txt20Val[2], (QWidget*)cfg.LblOutVar[2],
                         (QWidget*)cfg.LblOutUnits[2], (QWidget*)cfg.LblAnalogueNumber[2]})
        EXPECT_EQ(w->isEnabled(), c.enabled3) << c.unit << " " << w->objectName().toStdString();
      // For legacy units the HART state also reaches the alarms window's third output box and the
      // live display's third gauge.
      EXPECT_EQ(gConnectedUnit().HARTBoardFitted(), c.hart);
      EXPECT_EQ(Window<FrmAlarms>().BtnOutput[2]->isEnabled(), c.hart) << c.unit;
      EXPECT_EQ(!Window<FrmLiveDisp>().GgeAnalogue[2]->isHidden(), c.hart) << c.unit;
    }
  }
  // After all four fittings, no busy flag, no abort and no message may be left behind.
  EXPECT_FALSE(gBusy);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FrmBoardCfgTest, FittingToAUnitLeavesNoOutOfRangeMarkStanding) {
  for (bool hart : {true, false}) {
    FrmBoardCfg& cfg = Fitted(kUnitLegacy, false, hart);
    // The marks are shown by hand so that `UpdateState` must hide every one itself. The loop
    // checks this both with and without a HART board.
    for (FilledShape* mark : cfg.ShpAlarm) mark->show();  // left by the live view of an earlier read
    cfg.UpdateState();
    for (FilledShape* mark : cfg.ShpAlarm) EXPECT_TRUE(mark->isHidden()) << hart << " " << mark->objectName().toStdString();
  }
}

TEST_F(FrmBoardCfgTest, LegacyGroupsAndAlarmLevelListOnlyForLegacyUnits) {
  for (int32_t type : {kUnitLegacy, 0, 6}) {
    // Clearing the list first means a non-empty list proves that this fitting filled it, not an
    // earlier one.
    Window<FrmAlarms>().CmbState->clear();
    FrmBoardCfg& cfg = Fitted(type);
    const bool legacy = type == kUnitLegacy;
    for (QWidget* w : {(QWidget*)cfg.LblPulseOutput, (QWidget*)cfg.BtnFrequency, (QWidget*)cfg.BtnAlarms,
                       (QWidget*)cfg.BtnCfgAlarms, (QWidget*)cfg.LinAlarmCoverage, (QWidget*)cfg.LblAlarmCoverage,
                       (QWidget*)cfg.LinCalculations, (QWidget*)cfg.linAlarms2})
      EXPECT_EQ(!w->isHidden(), legacy) << type << " " << w->objectName().toStdString();
    EXPECT_EQ(Window<FrmAlarms>().CmbState->count() > 0, legacy) << type;
    // The output variable, averaging, pressure units and special function lists are filled for
    // every unit type, legacy or not.
    EXPECT_GT(cfg.CmbOutVar[0]->count(), 0);
    EXPECT_GT(cfg.CmbAvg->count(), 0);
    EXPECT_GT(cfg.CmbPressUnits->count(), 0);
    EXPECT_GT(Window<FrmSpecFN>().CmbFNname->count(), 0);
  }
}

TEST_F(FrmBoardCfgTest, UnitType5HidesMatrixAndSpecialFunctionAndShowsViscosityReferral) {
  // Type 4 stands for any other type. Only type 5 swaps the matrix and special function controls
  // for the viscosity referral ones.
  for (int32_t type : {4, 5}) {
    FrmBoardCfg& cfg = Fitted(type);
    const bool five = type == 5;
    for (QWidget* w :
         {(QWidget*)cfg.BtnMatrix, (QWidget*)cfg.fraSpecialFN, (QWidget*)cfg.LblFNtype, (QWidget*)cfg.BtnCfgSpecFN})
      EXPECT_EQ(w->isHidden(), five) << type << " " << w->objectName().toStdString();
    EXPECT_FALSE(cfg.BtnAPI->isHidden());
    EXPECT_FALSE(cfg.BtnRefCfg->isHidden());
    EXPECT_EQ(!cfg.FraViscosityReferral->isHidden(), five) << type;
    EXPECT_EQ(!cfg.BtnCfgRefVisc->isHidden(), five) << type;
  }
}

TEST_F(FrmBoardCfgTest, FrequencyDisablesConfigureBeforeTheModeIsWritten) {
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  Sim(13, 0);
  bool enabledWhileYielding = true;
  double modeWhileYielding = -1;
  // The zero-delay timer fires while the click handler yields. It records that Configure is
  // already disabled and register 13 still reads 0, so the button is disabled before the mode is
  // written.
  QTimer::singleShot(0, [&] {
    enabledWhileYielding = cfg.BtnCfgAlarms->isEnabled();
    modeWhileYielding = Register(13);
  });
  cfg.BtnFrequency->click();
  EXPECT_FALSE(enabledWhileYielding);
  EXPECT_EQ(modeWhileYielding, 0);
  EXPECT_EQ(Register(13), 1);
  FrmAlarms& alarms = Window<FrmAlarms>();
  EXPECT_FALSE(alarms.Txt4Val[3]->isEnabled());

  // Going back to alarms writes 0 and re-enables Configure. The alarms window's range boxes follow
  // its "User-defined range" box, not this click.
  cfg.BtnAlarms->click();  // "User-defined range" not ticked: its controls stay disabled
  EXPECT_TRUE(cfg.BtnCfgAlarms->isEnabled());
  EXPECT_FALSE(alarms.Txt4Val[3]->isEnabled());
  EXPECT_EQ(Register(13), 0);

  cfg.BtnFrequency->click();
  alarms.BtnSpecial->setChecked(true);
  cfg.BtnAlarms->click();
  EXPECT_TRUE(alarms.Txt4Val[3]->isEnabled());
}

TEST_F(FrmBoardCfgTest, PulseButtonsWriteNothingWhileControlsChangeByCode) {
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  Sim(13, 0);
  // With code-change suppression on, selecting the frequency button changes only the selection. It
  // writes nothing and leaves Configure enabled.
  gSuppressEvents = kSuppressCodeChange;
  cfg.PulseOutput->Select(1);
  EXPECT_EQ(Register(13), 0);
  EXPECT_TRUE(cfg.BtnCfgAlarms->isEnabled());
  EXPECT_TRUE(cfg.BtnFrequency->isChecked());
}

TEST_F(FrmBoardCfgTest, DensityReferralSwitchWritesBit0AndHoldsTheLivePassForTenSeconds) {
  struct Case {
    const char* button;
    int32_t before;
    double after;
  };
  // Only bit 0 of register 49 changes. API sets it (2 gives 3) and Matrix clears it (3 gives 2). A
  // value that already has the wanted bit is written back unchanged (1 stays 1, 0 stays 0).
  const Case cases[] = {{"BtnAPI", 2, 3}, {"BtnMatrix", 3, 2}, {"BtnAPI", 1, 1}, {"BtnMatrix", 0, 0}};
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 100);
  for (const Case& c : cases) {
    FrmBoardCfg& cfg = Fitted(kUnitLegacy);
    // Clearing the selection each pass makes the click a real change, so the handler runs in every
    // case.
    cfg.DensityReferral->Select(OptionGroup::kNone);
    Sim(49, c.before);
    int livePasses = 0;
    BackgroundOperations ops;
    ops.UpdateBoardCfgLiveDisplay = [&] { ++livePasses; };
    BackgroundScheduler scheduler(ops);
    gBoardCfgLiveActive = gAbortableOperation = true;  // as the window's opening leaves them
    bool resettingDuringNotice = false;
    bool abortableDuringNotice = true;
    QTimer::singleShot(0, [&] {
      resettingDuringNotice = gBoardResetting;
      abortableDuringNotice = gAbortableOperation;
      // The tick runs inside the ten-second notice. `livePasses` staying 0 shows the live view is
      // held while the board resets.
      scheduler.BkgndChecksTick();
    });
    const double start = Clock::Timer();
    cfg.findChild<QRadioButton*>(QLatin1String(c.button))->click();
    // The fake clock is advanced by the wait, so this checks the handler waits at least ten
    // seconds without the test sleeping for them.
    EXPECT_GE(Clock::Timer() - start, 10.0) << c.button;
    EXPECT_EQ(Register(49), c.after) << c.button << " " << c.before;
    EXPECT_TRUE(resettingDuringNotice);
    EXPECT_FALSE(abortableDuringNotice);
    EXPECT_EQ(livePasses, 0);
    // Once the wait ends, the resetting flag is cleared and the operation is abortable again.
    EXPECT_FALSE(gBoardResetting);
    EXPECT_TRUE(gAbortableOperation);
    EXPECT_FALSE(gAbortRequested);
  }
}

TEST_F(FrmBoardCfgTest, DensityReferralSwitchWithUnreadableModeWritesNothingAndStillWaits) {
  FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 100);
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  // A null value means the mode could not be read. The switch then writes nothing but still waits
  // the full ten seconds.
  Sim(49, QVariant());
  const double start = Clock::Timer();
  cfg.BtnAPI->click();
  EXPECT_GE(Clock::Timer() - start, 10.0);
  EXPECT_TRUE(gDatabase().GetValue(49).isNull());
  EXPECT_FALSE(gBoardResetting);
}

TEST_F(FrmBoardCfgTest, ReferralConfigureOpensTheEditorOfTheSelectedMode) {
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  struct Case {
    int selected;
    bool matrix, api;
  };
  // `kNone` opens neither editor, 0 opens the matrix editor and 1 opens the API one.
  for (const Case& c : {Case{OptionGroup::kNone, false, false}, Case{0, true, false}, Case{1, false, true}}) {
    Window<FrmMatRef>().hide();
    Window<FrmAPIref>().hide();
    {
      // The selection is set under suppression so that it writes nothing to register 49 and starts
      // no ten-second wait.
      gSuppressEvents = kSuppressCodeChange;
      cfg.DensityReferral->Select(c.selected);
      gSuppressEvents = 0;
    }
    cfg.BtnRefCfg->click();
    EXPECT_EQ(Window<FrmMatRef>().isVisible(), c.matrix) << c.selected;
    EXPECT_EQ(Window<FrmAPIref>().isVisible(), c.api) << c.selected;
    EXPECT_FALSE(gBusy);
  }
}

TEST_F(FrmBoardCfgTest, ConfigureButtonsShowTheirWindows) {
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  cfg.BtnCfgAlarms->click();
  cfg.BtnCfgSpecFN->click();
  cfg.BtnCfgRefVisc->click();
  EXPECT_TRUE(Window<FrmAlarms>().isVisible());
  EXPECT_TRUE(Window<FrmSpecFN>().isVisible());
  EXPECT_TRUE(Window<FrmViscRef>().isVisible());
  EXPECT_FALSE(gBusy);
}

TEST_F(FrmBoardCfgTest, OkAndTitleBarCloseEndTheLiveViewAndHideTheCompanions) {
  // OK and the title bar close take the same path: both stop the live view, clear a pending abort
  // and hide the alarms and viscosity windows.
  for (bool titleBar : {false, true}) {
    FrmBoardCfg& cfg = Fitted(kUnitLegacy);
    cfg.show();
    Window<FrmAlarms>().show();
    Window<FrmViscRef>().show();
    gBoardCfgLiveActive = true;
    gAbortRequested = true;
    if (titleBar)
      cfg.close();
    else
      cfg.BtnOK->click();
    EXPECT_FALSE(gBoardCfgLiveActive) << titleBar;
    EXPECT_FALSE(gAbortRequested) << titleBar;
    EXPECT_FALSE(Window<FrmAlarms>().isVisible()) << titleBar;
    EXPECT_FALSE(Window<FrmViscRef>().isVisible()) << titleBar;
    EXPECT_FALSE(WindowVisible<FrmBoardCfg>()) << titleBar;
  }
}

TEST_F(FrmBoardCfgTest, MinimisingHidesTheWindowAndKeepsTheLiveView) {
  FrmBoardCfg& cfg = Fitted(kUnitLegacy);
  cfg.show();
  gBoardCfgLiveActive = true;
  // Minimising is turned into a hide. The minimised state is cleared and recorded in
  // `gBoardCfgMinimised`, and the live view keeps running.
  cfg.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(cfg.isVisible());
  EXPECT_FALSE(cfg.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(gBoardCfgMinimised);
  EXPECT_TRUE(gBoardCfgLiveActive);
}

TEST_F(FrmBoardCfgTest, DesignedSizeIsKeptInTwips) {
  Cfg();
  // These twips match the 569 by 401 pixel size checked above at 15 twips per pixel: 8535 / 15 =
  // 569 and 6015 / 15 = 401.
  EXPECT_EQ(gBoardCfgWidth, 8535);
  EXPECT_EQ(gBoardCfgHeight, 6015);
}
