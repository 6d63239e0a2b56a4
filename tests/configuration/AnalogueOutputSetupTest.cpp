/*
 * Tests ReadAnalogueOutputSetup and LiveQuantityFromOutputVariable against values placed with Sim.
 * One group maps each option value to a live quantity code and name. The reads store into one
 * table set of the gOutVariableRegister, gOutVariableName, gOut4mAValue and gOut20mAValue arrays,
 * for as many outputs as AnalogueOutputCount() gives. As these tests place them, registers 10 to
 * 12 hold the outputs' options, and 140 onwards hold each output's 4 mA and 20 mA pair. Further
 * tests cover a stop request and values that are empty or too large for a float.
 */
#include "configuration/AnalogueOutputSetup.h"

#include <gtest/gtest.h>

#include "SimulatedUnitFixture.h"
#include "platform/Cursor.h"

using AnalogueOutputSetupTest = SimulatedUnitTest;

TEST_F(AnalogueOutputSetupTest, EveryOptionValueMapsToItsLiveQuantity) {
  struct Row {
    int option;
    int16_t code;
    const char* name;
  };
  // Options 4 to 6 give negative codes, one per fixed current, and the others give codes from 257
  // up. Option 7 is absent from the table.
  const Row rows[] = {{0, 257, "Line density"}, {1, 258, "Ref density"},   {2, 259, "Temperature"},
                      {3, 260, "Special function"}, {4, -4, "4 mA"},     {5, -12, "12 mA"},
                      {6, -20, "20 mA"},           {8, 288, "Ref density 2"}, {9, 289, "Dynamic viscosity"},
                      {10, 290, "Kinematic viscosity"}, {11, 291, "Ref viscosity"}, {12, 292, "CII"},
                      {13, 293, "CCAI"}};
  for (const Row& r : rows) {
    const std::optional<OutputQuantity> live = LiveQuantityFromOutputVariable(r.option);
    ASSERT_TRUE(live) << r.option;
    EXPECT_EQ(live->code, r.code) << r.option;
    EXPECT_EQ(live->name, QString::fromLatin1(r.name)) << r.option;
  }
  // Option 7, values outside 0 to 13, and a non-whole 0.5 all yield no quantity.
  for (double none : {7.0, -1.0, 14.0, 0.5}) EXPECT_FALSE(LiveQuantityFromOutputVariable(none)) << none;
}

TEST_F(AnalogueOutputSetupTest, FillsOnlyItsTableSetForEachOutputOfTheUnit) {
  // Option 5 for output 0 gives -12, the 12 mA current, and option 0 for output 2 gives 257.
  Sim(10, 5);
  Sim(11, 7);  // no live quantity: code and name stay
  Sim(12, 0);
  // Register 140 is output 0's 4 mA value and 143 is output 1's 20 mA value.
  Sim(140, QVariant(1.5));
  Sim(143, QVariant(250.0));
  gOutVariableRegister[1][1] = 99;
  gOutVariableName[1][1] = "before";
  ReadAnalogueOutputSetup(1);
  EXPECT_EQ(gOutVariableRegister[1][0], -12);
  EXPECT_EQ(gOutVariableName[1][0], "12 mA");
  EXPECT_EQ(gOutVariableRegister[1][1], 99);
  EXPECT_EQ(gOutVariableName[1][1], "before");
  EXPECT_EQ(gOut20mAValue[1][1], 250.0f);  // the range is still read
  EXPECT_EQ(gOutVariableRegister[1][2], 257);
  EXPECT_EQ(gOut4mAValue[1][0], 1.5f);
  EXPECT_EQ(gOutVariableRegister[3][0], 0);  // the configuration window's set is another
  EXPECT_EQ(gOutVariableName[3][0], "");
  EXPECT_FALSE(gBusy);
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(AnalogueOutputSetupTest, OneOutputVeltrixLeavesTheOtherOutputsAsTheyWere) {
  // A unit with one output updates only output 0 of set 3. Option 2 there gives 259, and output 1
  // keeps its earlier 258 and 7.
  Unit(0, false);
  ASSERT_EQ(AnalogueOutputCount(), 1);
  gOutVariableRegister[3][1] = 258;
  gOut4mAValue[3][1] = 7;
  Sim(10, 2);
  ReadAnalogueOutputSetup(3);
  EXPECT_EQ(gOutVariableRegister[3][0], 259);
  EXPECT_EQ(gOutVariableRegister[3][1], 258);
  EXPECT_EQ(gOut4mAValue[3][1], 7.0f);
  Unit(5, true);  // in simulation only the units that really have one offer it
  EXPECT_EQ(AnalogueOutputCount(), 2);
  Unit(kUnitLegacy);
  EXPECT_EQ(AnalogueOutputCount(), 3);
}

// A caller's busy period (the board configuration command's) is not ended here.
TEST_F(AnalogueOutputSetupTest, StopRequestEndsAfterTheFirstOutputAndTheCallerKeepsItsBusyFlag) {
  // With the stop flag already set, output 0 is still read, taking the fixture's values 257 and
  // 1200. Output 1 is never reached. The stop flag and the busy flag stay set, but the hourglass
  // is cleared.
  gAbortRequested = true;
  gBusy = true;
  Cursor::SetHourglass();
  ReadAnalogueOutputSetup(3);
  EXPECT_EQ(gOutVariableRegister[3][0], 257);
  EXPECT_EQ(gOut20mAValue[3][0], 1200.0f);
  EXPECT_EQ(gOutVariableRegister[3][1], 0);
  EXPECT_EQ(gOut4mAValue[3][1], 0.0f);
  EXPECT_TRUE(gAbortRequested);
  EXPECT_TRUE(gBusy);
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(AnalogueOutputSetupTest, EmptyOrOversizedValuesChangeNothing) {
  gOut4mAValue[3][0] = 3;
  gOut20mAValue[3][0] = 4;
  gOutVariableRegister[3][0] = 260;
  Sim(10, QVariant());
  Sim(140, QVariant());
  // 1e300 lies beyond float range, so like an empty value it leaves the stored number untouched.
  Sim(141, QVariant(1e300));
  ReadAnalogueOutputSetup(3);
  EXPECT_EQ(gOutVariableRegister[3][0], 260);
  EXPECT_EQ(gOut4mAValue[3][0], 3.0f);
  EXPECT_EQ(gOut20mAValue[3][0], 4.0f);
}
