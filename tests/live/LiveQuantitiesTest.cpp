/*
 * Tests three things: which live quantities are offered for each unit type, which units code each
 * register's value takes, and how many analogue outputs there are. All of them run under the
 * LiveTest fixture, which supplies the connected unit, the database and the simulated instrument.
 * Each check sets the unit type or the simulated registers first, then reads the result.
 */
#include "live/LiveQuantities.h"

#include "configuration/AnalogueOutputSetup.h"
#include "device/ConnectedUnit.h"
#include "device/OptionLookups.h"
#include "tests/live/LiveFixture.h"

namespace {

using LiveQuantitiesTest = LiveTest;

// Reduces the list to its names, so that a whole ordered list compares in one EXPECT_EQ.
QStringList Names() {
  QStringList names;
  for (const LiveQuantity& q : LiveQuantityList()) names << q.name;
  return names;
}

}  // namespace

TEST_F(LiveQuantitiesTest, ListFollowsTheUnitType) {
  struct Case {
    int32_t unitType;
    QStringList names;
  };
  // The order matters as well as the contents, and every list begins with "NO DISPLAY".
  const Case cases[] = {
      {-1,
       {"NO DISPLAY", "Temperature", "Line density", "Ref. density", "Special function", "Time period",
        "PRT resistance", "Pickup coil level", "Status"}},
      {0,
       {"NO DISPLAY", "Temperature", "Line density", "Ref. density", "Ref. density 2", "Special function",
        "Time period", "Q value", "PRT resistance", "Pickup coil level", "Status", "Status 2"}},
      {3,
       {"NO DISPLAY", "Dyn. viscosity", "Kin. viscosity", "Temperature", "Line density", "Time period A",
        "Time period B", "Q value", "PRT resistance", "Pickup coil level", "Status", "Status 2"}},
      {4,
       {"NO DISPLAY", "Dyn. viscosity", "Kin. viscosity", "Temperature", "Line density", "Ref. density",
        "Ref. density 2", "Special function", "Time period A", "Time period B", "Q value", "PRT resistance",
        "Pickup coil level", "Status", "Status 2"}},
      {5,
       {"NO DISPLAY", "Dyn. viscosity", "Kin. viscosity", "Ref. viscosity", "Temperature", "Line density",
        "Ref. density", "Ref. density 2", "CII", "CCAI", "Special function", "Time period A", "Time period B",
        "Q value", "PRT resistance", "Pickup coil level", "Status", "Status 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitType);
    gConnectedUnit().SetUnitType(c.unitType);
    EXPECT_EQ(Names(), c.names);
  }
  // This unit type gives 18 entries; the checks then pin the register behind single positions,
  // with -1 for the first entry.
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  const std::vector<LiveQuantity> list = LiveQuantityList();
  // ASSERT first, so list[11] and back() are never read past the end.
  ASSERT_EQ(list.size(), 18u);
  EXPECT_EQ(list.front().reg, -1);
  EXPECT_EQ(list[3].reg, 291);
  EXPECT_EQ(list[11].reg, 286);
  EXPECT_EQ(list.back().reg, 296);
}

TEST_F(LiveQuantitiesTest, UnitsCodeOfEachRegister) {
  Simulate();
  struct Case {
    int16_t reg;
    int32_t reg6;
    int32_t reg403;
    int16_t code;
  };
  // From the table, register 260 depends on register 6: with 6 it gives 8, with 5 it gives -1.
  // Register 291 takes the code of the register that 403 names: 289 gives 421 and 290 gives -6, as
  // those registers do alone. When 403 names 291 itself, the result is -1. Registers without a
  // code, and -1, give -1.
  const Case cases[] = {
      {257, 0, 0, 3},    {258, 0, 0, 4},     {288, 0, 0, 4},    {259, 0, 0, 5},    {260, 6, 0, 8},
      {260, 5, 0, -1},   {261, 0, 0, -2},    {286, 0, 0, -2},   {287, 0, 0, -2},   {263, 0, 0, -4},
      {264, 0, 0, -3},   {289, 0, 0, 421},   {290, 0, 0, -6},   {291, 0, 289, 421}, {291, 0, 290, -6},
      {291, 0, 291, -1}, {256, 6, 289, -1},  {265, 0, 0, -1},   {292, 0, 0, -1},   {293, 0, 0, -1},
      {296, 0, 0, -1},   {-1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reg << " with 6=" << c.reg6 << " 403=" << c.reg403);
    // Both setting registers are written on every case, so no value carries over from the previous
    // one.
    gDatabase().SetSimValueDirect(6, c.reg6);
    gDatabase().SetSimValueDirect(403, c.reg403);
    EXPECT_EQ(UnitsRegisterForQuantity(c.reg), c.code);
  }
}

TEST_F(LiveQuantitiesTest, UnreadableSettingRegistersGiveNoUnits) {
  ConnectUnits({1});
  // With the setting registers' reads silenced, the two registers that depend on them fall back to
  // -1 instead of using a stale setting.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 6);
  EXPECT_EQ(UnitsRegisterForQuantity(260), -1);
  EXPECT_EQ(UnitsRegisterForQuantity(291), -1);
}

TEST_F(LiveQuantitiesTest, OutputCountFollowsUnitAndSecondOutput) {
  gConnectedUnit().SetUnitType(kUnitLegacy);
  EXPECT_EQ(AnalogueOutputCount(), 3);
  gConnectedUnit().SetUnitType(kUnitFQ11);
  EXPECT_EQ(AnalogueOutputCount(), 2);
  // The second output's PWM validity takes the count from 2 to 1 for the same unit type.
  gDatabase().SetAOUT2PWMsValid(false);
  EXPECT_EQ(AnalogueOutputCount(), 1);
}
