// The board configuration command against the simulated instrument: the
// window opens fitted to the connected unit.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "configuration/FrmBoardCfg.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/Gauge.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

using BoardCfgFromMainWindowTest = GuardTest;

// Each unit opens the window through the main window's command. The cases check the number of
// outputs shown, that the frequency and alarm buttons appear only on a legacy unit, and that the
// combos are filled. They also check that OK hides the window and ends the live view.
TEST_F(BoardCfgFromMainWindowTest, OpensFittedToTheConnectedUnit) {
  struct Case {
    const char* unit;
    InstrumentSim::Identity identity;
    int outputs;
    bool legacyGroups;
  };
  const Case cases[] = {
      {"legacy with HART board", {.unitType = kUnitLegacy, .hartBoard = true}, 3, true},
      {"Veltrix with a second output",
       {.unitType = kUnitVS31Quellmont, .softwareVersion = QStringLiteral("V1.12"), .secondOutput = true},
       2,
       false},
      {"Veltrix with one output", {.unitType = kUnitTR21Standard}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    ConnectUnit(c.identity);
    // Answered beforehand, so the HART question, when asked, does not stop the test.
    dialogs.AnswerMessage(Msg::Yes);  // the HART question, when asked
    picBoardConfiguration_Click();
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    ASSERT_TRUE(cfg.isVisible());
    // The 20 mA box of output k shows only for k below the unit's output count.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cfg.Txt20Val[k]->isVisible(), k < c.outputs) << k;
    EXPECT_EQ(cfg.BtnFrequency->isVisible(), c.legacyGroups);
    EXPECT_EQ(cfg.BtnCfgAlarms->isVisible(), c.legacyGroups);
    EXPECT_GT(cfg.CmbOutVar[0]->count(), 1);
    EXPECT_GT(cfg.CmbAvg->count(), 1);
    EXPECT_GT(cfg.CmbPressUnits->count(), 1);
    if (c.outputs >= 2) {
      EXPECT_GT(cfg.CmbOutVar[1]->count(), 1);
    }
    cfg.BtnOK->click();
    EXPECT_FALSE(cfg.isVisible());
    EXPECT_FALSE(gBoardCfgLiveActive);
    // Closing the port lets the next case connect as a different unit.
    gCommsManager().ClosePort();
  }
}
