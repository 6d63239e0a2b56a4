/*
 * Checks how output-variable codes are mapped to unit registers, and how one output's units and
 * range are shown on a unit answering in simulation from the shipped register database.
 * UnitsRegisterFromOutputVariable takes a variable code and the values of simulated registers 6
 * and 403, and returns a units register. RefreshOutputUnits takes an output index and fills the
 * units caption, units list and range boxes of the board configuration or alarm window, recording
 * the chosen register and value in global arrays. The tests also check that no dialog appears,
 * that a pending stop request is cleared, and that event suppression set by an outer guard is left
 * as it was found.
 */
#include "configuration/OutputUnits.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "SimulatedUnitFixture.h"
#include "base/ScopeGuards.h"
#include "configuration/FrmAlarms.h"
#include "configuration/FrmBoardCfg.h"
#include "platform/Cursor.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "windows/Windows.h"

using OutputUnitsTest = SimulatedUnitTest;

// Some codes depend on the simulated registers. Code 3 gives 8 when register 6 is 6 and -1 when it
// is 5. Code 11 gives 421 when register 403 is 289, -6 when it is 290, and -1 when it is 0. Codes
// with no entry, here -1 and 14, give -1.
TEST_F(OutputUnitsTest, UnitsRegisterOfEveryVariable) {
  struct Case {
    int16_t code;
    int32_t reg6;
    int32_t reg403;
    int16_t units;
  };
  const Case cases[] = {
      {0, 0, 0, 3},    {1, 0, 0, 4},     {2, 0, 0, 5},     {3, 6, 0, 8},   {3, 5, 0, -1},  {4, 6, 289, -1},
      {5, 0, 0, -1},   {6, 0, 0, -1},    {7, 0, 0, -1},    {8, 0, 0, 4},   {9, 0, 0, 421}, {10, 0, 0, -6},
      {11, 0, 289, 421}, {11, 0, 290, -6}, {11, 0, 0, -1}, {12, 0, 289, -1}, {13, 0, 0, -1}, {-1, 0, 0, -1},
      {14, 0, 0, -1},
  };
  Unit(5);  // register 403 applies to the viscometer
  for (const Case& c : cases) {
    Sim(6, c.reg6);
    Sim(403, c.reg403);
    // Each call starts with no stop request pending, so one case's call cannot leave a request
    // behind for the next.
    gAbortRequested = false;
    EXPECT_EQ(UnitsRegisterFromOutputVariable(c.code), c.units) << c.code << " 6=" << c.reg6 << " 403=" << c.reg403;
  }
  // None of the cases, including those that return -1, may raise a message.
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// With the port closed the function returns kNoUnits silently and still clears the stop request
// that was set beforehand.
TEST_F(OutputUnitsTest, NoSlaveMeansNoUnitsWithoutAMessage) {
  gPortOpen = false;
  gAbortRequested = true;
  EXPECT_EQ(UnitsRegisterFromOutputVariable(0), kNoUnits);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Code 0 takes its units from register 3, here 91, and the range from registers 140 and 141. The 4
// mA box rounds 0.123456 to four decimals, giving "0.1235", and the whole number 1200.0 is shown
// without a decimal point.
TEST_F(OutputUnitsTest, RefreshShowsTheUnitsAndRereadsTheRange) {
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  gOutputVariableCode[0] = 0;  // line density: units register 3
  Sim(3, 91);
  Sim(140, QVariant(0.123456));
  Sim(141, QVariant(1200.0));
  RefreshOutputUnits(0);
  EXPECT_EQ(cfg.LblOutUnits[0]->Caption(), "g/cc");
  EXPECT_GE(cfg.CmbOutUnits[0]->count(), 2);
  EXPECT_EQ(gOutputUnitsRegister[0], 3);
  EXPECT_EQ(gOutputUnitsValue[0], 91);
  EXPECT_EQ(cfg.Txt4Val[0]->text(), "0.1235");
  EXPECT_EQ(cfg.Txt20Val[0]->text(), "1200");

  // Code 10 gives the negative register -6, and its list then holds a single fixed entry, cSt.
  gOutputVariableCode[1] = 10;  // kinematic viscosity
  RefreshOutputUnits(1);
  EXPECT_EQ(cfg.LblOutUnits[1]->Caption(), "cSt");
  EXPECT_EQ(cfg.CmbOutUnits[1]->count(), 1);
  EXPECT_EQ(cfg.CmbOutUnits[1]->itemText(0), "cSt");
  EXPECT_EQ(gOutputUnitsRegister[1], -6);

  // With no units the stale "old" entry is removed from the list, but gOutputUnitsValue keeps its
  // previous 42.
  gOutputUnitsValue[2] = 42;
  gOutputVariableCode[2] = 12;  // CII: no units
  cfg.CmbOutUnits[2]->addItem("old");
  RefreshOutputUnits(2);
  EXPECT_EQ(cfg.LblOutUnits[2]->Caption(), "(none)");
  EXPECT_EQ(cfg.CmbOutUnits[2]->count(), 0);
  EXPECT_EQ(gOutputUnitsValue[2], 42);
  EXPECT_FALSE(Cursor::IsHourglass());
}

// Index 3 is served by the alarm window. Code 2 maps to register 5, and registers 186 and 185 fill
// its 4 mA and 20 mA boxes. The three board labels set to "kept" must not be touched.
TEST_F(OutputUnitsTest, UserAlarmRangeTouchesOnlyTheAlarmBoxes) {
  FrmBoardCfg& cfg = Window<FrmBoardCfg>();
  FrmAlarms& alarms = Window<FrmAlarms>();
  for (int k = 0; k < 3; ++k) cfg.LblOutUnits[k]->SetCaption("kept");
  Sim(184, 2);
  gOutputVariableCode[3] = 2;
  Sim(186, QVariant(-10.0));
  Sim(185, QVariant(80.5));
  RefreshOutputUnits(3);
  EXPECT_EQ(gOutputUnitsRegister[3], 5);
  EXPECT_EQ(alarms.Txt4Val[3]->text(), "-10");
  EXPECT_EQ(alarms.Txt20Val[3]->text(), "80.5");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(cfg.LblOutUnits[k]->Caption(), "kept");
}

// Inside the outer guard the kSuppressCodeChange bit is still set after the refresh. Once the
// guard ends, a second refresh leaves gSuppressEvents at zero, so the refresh restores whatever
// state it found.
TEST_F(OutputUnitsTest, RefreshKeepsAnOuterSuppressionAndClearsTheStopRequest) {
  Window<FrmBoardCfg>();
  {
    SuppressEventsGuard outer;
    gAbortRequested = true;
    RefreshOutputUnits(0);
    EXPECT_EQ(gSuppressEvents & kSuppressCodeChange, kSuppressCodeChange);
    EXPECT_FALSE(gAbortRequested);
  }
  RefreshOutputUnits(0);
  EXPECT_EQ(gSuppressEvents, 0);
}
