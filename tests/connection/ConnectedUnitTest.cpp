// The connected unit as the sweep, the connection sequence and a slave
// address write leave it, and the responder list kept as the list box kept it.
#include <QSignalSpy>

#include "connection/ConnectionFixture.h"
#include "device/ConnectedUnit.h"
#include "registertools/RegisterFollowUps.h"

namespace {

ConnectedUnit& Unit() { return gConnectedUnit(); }

}  // namespace

TEST_F(ConnectionTest, SweepAndConnectionFillTheConnectedUnit) {
  AddUnit(2, {kUnitVS31Quellmont, "V1.08", 222, true});
  AddUnit(5, {kUnitTR21Standard, "V1.00", 555, false});
  QSignalSpy changed(&Unit(), &ConnectedUnit::Changed);
  Connect("1", "8");

  EXPECT_EQ(Unit().Responders(), (QStringList{"2", "5"}));
  EXPECT_EQ(Unit().SelectedResponder(), "2");
  EXPECT_EQ(Unit().PortNumber(), 1);
  EXPECT_FALSE(Unit().DevicePath().isEmpty());
  EXPECT_EQ(Unit().ShownSlaveAddress(), 2);
  EXPECT_EQ(Unit().ShownSerialNumber(), 222);
  EXPECT_EQ(Unit().UnitType(), kUnitVS31Quellmont);
  EXPECT_TRUE(Unit().IsViscometer());
  EXPECT_TRUE(Unit().IsVeltrix());
  EXPECT_EQ(Unit().SoftwareVersion(), 108);
  EXPECT_FALSE(Unit().HARTBoardFitted()) << "a Veltrix unit has no HART board";
  EXPECT_EQ(Unit().SerialNumber(), 222);
  EXPECT_GT(changed.count(), 0);

  // The other responder chosen: its facts replace the first unit's.
  Comms().CmbResponses->setCurrentIndex(1);
  Comms().CmbResponses->activated(1);
  EXPECT_EQ(Unit().SelectedResponder(), "5");
  EXPECT_EQ(Unit().ShownSlaveAddress(), 5);
  EXPECT_EQ(Unit().ShownSerialNumber(), 555);
  EXPECT_EQ(Unit().UnitType(), kUnitTR21Standard);
  EXPECT_FALSE(Unit().IsViscometer());
  EXPECT_EQ(Unit().SoftwareVersion(), 100);
  EXPECT_EQ(Unit().SerialNumber(), 555);
}

TEST_F(ConnectionTest, SilentSweepLeavesNobodyInTheConnectedUnit) {
  Connect("1", "3");
  EXPECT_EQ(Unit().Responders(), QStringList{"None"});
  EXPECT_EQ(Unit().SelectedResponder(), "None");
  EXPECT_EQ(Responders(), QStringList{"None"});
}

TEST_F(ConnectionTest, SlaveAddressWriteMovesTheSelectedResponder) {
  AddUnit(2);
  AddUnit(3);
  Connect("1", "3");
  ASSERT_EQ(Unit().Responders(), (QStringList{"2", "3"}));
  QSignalSpy shown(&Unit(), &ConnectedUnit::SlaveAddressShown);
  FollowSlaveAddress(9);
  EXPECT_EQ(Unit().Responders(), (QStringList{"3", "9"}));
  EXPECT_EQ(Unit().SelectedResponder(), "9");
  EXPECT_EQ(Unit().ShownSlaveAddress(), 9);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 9);
  // The list box shows the unit's list.
  EXPECT_EQ(Responders(), (QStringList{"3", "9"}));
  EXPECT_EQ(Comms().CmbResponses->currentText(), "9");
}

TEST(ConnectedUnitModel, ResponderListKeepsItsSelection) {
  ConnectedUnit unit;
  EXPECT_EQ(unit.SelectedResponder(), "");
  unit.AddResponder("4");
  unit.AddResponder("7");
  EXPECT_EQ(unit.SelectedResponder(), "4") << "the first entry added is selected";
  // A replaced selection with an equal entry already listed: the last equal one is selected.
  unit.SelectResponder(1);
  unit.ReplaceSelectedResponder("4");
  EXPECT_EQ(unit.Responders(), (QStringList{"4", "4"}));
  EXPECT_EQ(unit.SelectedIndex(), 1);
  // Nothing selected: the entry is added and selected.
  unit.SelectResponder(5);
  EXPECT_EQ(unit.SelectedIndex(), -1);
  unit.ReplaceSelectedResponder("8");
  EXPECT_EQ(unit.Responders(), (QStringList{"4", "4", "8"}));
  EXPECT_EQ(unit.SelectedResponder(), "8");
  unit.ClearResponders();
  EXPECT_EQ(unit.SelectedIndex(), -1);
}

TEST(ConnectedUnitModel, ShownValuesAreEmptyUntilShown) {
  ConnectedUnit unit;
  EXPECT_EQ(unit.SlaveAddressText(), "");
  EXPECT_EQ(unit.SerialNumberText(), "");
  unit.ShowSlaveAddress(-7);
  unit.ShowSerialNumber(0);
  EXPECT_EQ(unit.SlaveAddressText(), "-7");
  EXPECT_EQ(unit.SerialNumberText(), "0");
}
