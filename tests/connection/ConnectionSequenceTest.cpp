/*
 * Tests how connecting identifies a unit: its type, software version, serial number, HART board
 * and wire format, and what that does to the main window's side bar, title and the message shown.
 * A parameterised suite covers each unit type and each of the four register formats through the
 * Connect button on the shared ConnectionTest fixture. DetermineUnitType is also driven directly
 * on an open port, register by register, to pin its decision table, its error counting and its
 * no-port path. Smaller tests cover GetSelectedSlaveAddress, version text parsing,
 * re-identification on an already listed responder, and the second analogue output check.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "configuration/FrmAlarms.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "platform/Cursor.h"
#include "support/ModbusWire.h"
#include "support/QtPrinters.h"
#include "tests/connection/ConnectionFixture.h"

namespace {

using Identity = InstrumentSim::Identity;

// One unit as the simulator presents it and what identifying it must yield: type, version, HART
// flag, side-bar colours and the short name used in the bar caption and window title.
struct UnitCase {
  const char* name;
  Identity identity;
  int32_t unitType;
  int16_t version;
  bool hartFitted;
  QColor bar;
  QColor caption;
  const char* shortName;
};

// Each row of kUnits runs as its own instance, named by its name field.
class ConnectionUnitTest : public ConnectionTest, public ::testing::WithParamInterface<UnitCase> {};

// The HART bit is set on every unit: only a legacy unit counts it.
const UnitCase kUnits[] = {
    {"Legacy", {-1, "V2.15", 359999, true}, -1, 215, true, QColor(255, 255, 0), QColor(0, 0, 0),
     "LD41/42/43/44 Densitometer"},
    {"TR21Standard", {0, "V1.08", 289999, true}, 0, 108, false, QColor(0, 0, 111), QColor(255, 255, 255),
     "TR21 Standard Densitometer"},
    {"TR21MQ", {1, "V1.09", 289998, true}, 1, 109, false, QColor(0, 0, 159), QColor(255, 255, 255),
     "TR21 M Q Densitometer"},
    {"TR21MHQ", {2, "V1.10", 289997, true}, 2, 110, false, QColor(0, 0, 207), QColor(255, 255, 255),
     "TR21 M/H Q Densitometer"},
    {"VS31Dynamic", {3, "V1.11", 299999, true}, 3, 111, false, QColor(0, 159, 0), QColor(255, 255, 255),
     "VS31 Dynamic Viscometer"},
    {"VS31Lenvara", {4, "V1.12", 299998, true}, 4, 112, false, QColor(0, 0, 255), QColor(255, 255, 255),
     "VS31 Lenvara Viscometer"},
    {"VS31Quellmont", {5, "V1.13", 299997, true}, 5, 113, false, QColor(0, 255, 0), QColor(0, 0, 0),
     "VS31 Quellmont\u00AE Viscometer"},
    {"FQ11", {6, "V3.01", 259999, true}, 6, 301, false, QColor(192, 192, 0), QColor(0, 0, 0),
     "FQ11 Fork Densitometer"},
    // A code outside the table looks like "no unit" but is a Veltrix unit.
    {"UnknownCode", {9, "V1.00", 1, true}, 9, 100, false, QColor(255, 255, 255), QColor(255, 255, 255),
     "VS31 Quellmont\u00AE"},
    // Older firmware without register 62: the fallback marker decides.
    {"FallbackStandard", {0, "V1.01", 5, false, false, true}, 0, 101, false, QColor(0, 0, 111),
     QColor(255, 255, 255), "TR21 Standard Densitometer"},
    {"FallbackOther", {4, "V1.01", 5, false, false, true}, 5, 101, false, QColor(0, 255, 0), QColor(0, 0, 0),
     "VS31 Quellmont\u00AE Viscometer"},
};

// Instance names come from each row's name field, so a failure names the unit type.
INSTANTIATE_TEST_SUITE_P(EveryUnitType, ConnectionUnitTest, ::testing::ValuesIn(kUnits),
                         [](const auto& info) { return std::string(info.param.name); });

// A single slave at 1 swept over 1 to 1, so identification runs on exactly one responder.
TEST_P(ConnectionUnitTest, SweepIdentifiesTheUnit) {
  const UnitCase& c = GetParam();
  AddUnit(1, c.identity);
  Connect("1", "1");

  EXPECT_EQ(Responders(), QStringList{"1"});
  EXPECT_EQ(gConnectedUnit().UnitType(), c.unitType);
  // Types 3, 4 and 5 are viscometers; every other code, the unknown 9 included, is not.
  EXPECT_EQ(gConnectedUnit().IsViscometer(), c.unitType >= 3 && c.unitType <= 5);
  // Only type -1 is non-Veltrix.
  EXPECT_EQ(gConnectedUnit().IsVeltrix(), c.unitType != -1);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), c.version);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), c.identity.serialNumber);
  EXPECT_TRUE(gConnectedUnit().Identified());
  // Every row reports a HART board, yet only the legacy row is expected to count it.
  EXPECT_EQ(IsHARTBoardFitted(1), c.hartFitted);
  EXPECT_TRUE(gPortOpen);
  EXPECT_EQ(Main().ComPortCaption(), "(COM1)");
  const BarLook bar(*Main().SideBar());
  EXPECT_EQ(bar.back, c.bar);
  EXPECT_EQ(bar.fore, c.caption);
  EXPECT_EQ(bar.caption, QString::fromUtf8(c.shortName));
  // The window title is the fixed prefix, the short name and a trailing space; UnknownCode gets a
  // short name without the word Viscometer.
  EXPECT_EQ(Main().windowTitle(), "Varnel V6.2 " + QString::fromUtf8(c.shortName) + " ");
  // Both windows usable again, the pointer back to normal.
  EXPECT_TRUE(Main().isEnabled());
  EXPECT_TRUE(Comms().isEnabled());
  // Connecting must hand both windows back enabled with the normal pointer.
  EXPECT_FALSE(Cursor::IsHourglass());
  ASSERT_FALSE(dialogs.messages.isEmpty());
  // A successful identification ends with one information message.
  EXPECT_EQ(dialogs.LastMessage().text, "Port opened successfully and auto-detection complete.");
  EXPECT_EQ(dialogs.LastMessage().title, "Information");
}

// Runs the same identification on a slave answering in each of the four register formats.
class ConnectionFormatTest : public ConnectionTest, public ::testing::WithParamInterface<Format> {};

INSTANTIATE_TEST_SUITE_P(AllFormats, ConnectionFormatTest,
                         ::testing::Values(Format{"Words16BigEndian", false, false},
                                           Format{"Words16LittleEndian", false, true},
                                           Format{"Registers32BigEndian", true, false},
                                           Format{"Registers32LittleEndian", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever format the device answers in, the comms manager learns it and the identity reads come
// out unchanged with no failed read.
TEST_P(ConnectionFormatTest, IdentifiesInTheDevicesOwnFormat) {
  AddUnit(3, {6, "V1.12", 259999, false}, GetParam().registers32, GetParam().littleEndian);
  Connect("3", "3");
  EXPECT_EQ(gCommsManager().GetDeviceByteOrder(), GetParam().littleEndian ? 1 : 0);
  EXPECT_EQ(gCommsManager().GetDeviceRegSize(), GetParam().registers32 ? 1 : 0);
  EXPECT_EQ(gConnectedUnit().UnitType(), 6);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 112);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 259999);
  EXPECT_EQ(gModbusErrorCount, 0);
}

// The identity registers read directly, as a device answers them.
class DetermineUnitTypeTest : public ConnectionTest {
 protected:
  // Brings the port up step by step without a sweep: open, address slave 1, learn its format, then
  // list it as a responder so the selected responder is slave 1.
  void SetUp() override {
    ConnectionTest::SetUp();
    AddUnit(1);
    ASSERT_TRUE(gCommsManager().OpenPort(1));
    gCommsManager().SetDeviceSlaveAddress(1);
    // Without the learned byte order and register size the identity registers would be decoded
    // wrongly.
    ASSERT_TRUE(gCommsManager().EstablishDeviceByteOrderAndRegSize());
    gConnectedUnit().AddResponder("1");
  }
};

TEST_F(DetermineUnitTypeTest, DecisionTable) {
  struct Case {
    // For each case, each of registers 61, 62 and 321 either answers with a value or refuses the
    // read.
    std::optional<int32_t> r61, r62, r321;  // nullopt: the register does not answer
    int32_t expected;
  };
  // Traced from the cases: 61 refusing or reading 0 gives -1; with 61 at 1, an answering 62 gives
  // its own value, 0 or 9; with 62 silent, 321 reading 2 gives 0, and 321 silent, 0 or 7 gives 5.
  const Case cases[] = {
      {std::nullopt, 4, 2, -1}, {0, 4, 2, -1}, {1, 0, 7, 0},          {1, 9, 7, 9},
      {1, std::nullopt, std::nullopt, 5}, {1, std::nullopt, 2, 0}, {1, std::nullopt, 0, 5}, {1, std::nullopt, 7, 5},
  };
  for (const Case& c : cases) {
    for (auto [reg, value] : {std::pair{61, c.r61}, std::pair{62, c.r62}, std::pair{321, c.r321}}) {
      // A refused register still gets a value of 0 set, so only its supported flag tells it apart.
      sim.SetSupported(1, reg, value.has_value());
      sim.SetRegister(1, reg, value.value_or(0));
    }
    // DetermineUnitType may change the unit type while probing; starting from legacy each time
    // shows it is put back.
    gConnectedUnit().SetUnitType(kUnitLegacy);
    EXPECT_EQ(DetermineUnitType(), c.expected)
        << (c.r61 ? *c.r61 : -99) << " " << (c.r62 ? *c.r62 : -99) << " " << (c.r321 ? *c.r321 : -99);
    // DetermineUnitType returns its finding and leaves the unit type in force as it was, here -1.
    EXPECT_EQ(gConnectedUnit().UnitType(), -1) << "the unit type in force is restored";
  }
}

// A register the unit refuses during the probe is an answer, not an error; no reply at all is an
// error.
TEST_F(DetermineUnitTypeTest, AProbeTheUnitRefusesIsNoFailureButSilenceIs) {
  gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
  QFile::remove(gErrorLogPath);
  // A refusal of register 61 makes the probe settle on legacy without counting an error or writing
  // the log.
  sim.SetSupported(1, 61, false);  // as a legacy unit answers: exception 2
  EXPECT_EQ(DetermineUnitType(), kUnitLegacy);
  EXPECT_EQ(gModbusErrorCount, 0);
  EXPECT_FALSE(QFile::exists(gErrorLogPath));

  // Outside the probe the same refusal is a failure.
  EXPECT_TRUE(gDatabase().GetValue(61).isNull());
  // Read through the database outside the probe, the same refusal counts as the first error.
  EXPECT_EQ(gModbusErrorCount, 1);

  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  EXPECT_EQ(DetermineUnitType(), kUnitLegacy);
  // Silence is counted even inside the probe, bringing the count to two.
  EXPECT_EQ(gModbusErrorCount, 2);
  QFile log(gErrorLogPath);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log holds the refusal from the database read, with its exception code, then the silent
  // read, each ending in CR LF.
  EXPECT_EQ(log.readAll(), "Error reading registers 61 to 61 (inclusive). exception 02, illegal data address\r\n"
                           "Error reading registers 61 to 61 (inclusive).\r\n");
}

// With no port open the probe returns no unit, leaves the set type untouched, warns once and shows
// the connection window.
TEST_F(DetermineUnitTypeTest, NoPortGivesNoUnitAndAsksForOne) {
  gCommsManager().ClosePort();
  gConnectedUnit().SetUnitType(kUnitVS31Lenvara);
  EXPECT_EQ(DetermineUnitType(), kUnitNone);
  EXPECT_EQ(gConnectedUnit().UnitType(), 4);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You have not opened a communications port yet.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
  EXPECT_TRUE(Comms().isVisible());
}

TEST_F(ConnectionTest, SelectedSlaveAddress) {
  // No port: the first code; quiet while an abortable operation asks.
  gAbortRequested = true;
  // No port gives the port-not-open code; with an abort requested no message is shown and the
  // connection window stays hidden.
  EXPECT_EQ(GetSelectedSlaveAddress(), kSlaveErrPortNotOpen);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(Comms().isVisible());
  gAbortRequested = false;

  // Both the database's and the global simulation flags are set for simulation mode.
  gDatabase().SetSimulationMode(true);
  gSimulationMode = true;
  ASSERT_TRUE(gCommsManager().OpenPort(1));
  // In simulation a None responder still yields address 1, and a listed number yields itself, with
  // no message either way.
  gConnectedUnit().AddResponder("None");
  EXPECT_EQ(GetSelectedSlaveAddress(), 1) << "simulation answers at 1";
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder("17");
  EXPECT_EQ(GetSelectedSlaveAddress(), 17);
  EXPECT_TRUE(dialogs.messages.isEmpty());

  gSimulationMode = false;
  gConnectedUnit().ClearResponders();
  // Outside simulation an empty responder list gives the invalid-address code, one error message
  // and the connection window.
  EXPECT_EQ(GetSelectedSlaveAddress(), kSlaveErrInvalidAddress);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Slave address is invalid.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_TRUE(Comms().isVisible());
}

// The version is the digits around the point run together: V2.15 gives 215; text with no point
// gives 999, and a non-digit there gives nothing.
TEST(SoftwareVersionText, ReadsTheDigitsAroundThePoint) {
  EXPECT_EQ(SoftwareVersionFromText("V2.15"), std::optional<int16_t>(215));
  EXPECT_EQ(SoftwareVersionFromText("V1.08   "), std::optional<int16_t>(108));
  EXPECT_EQ(SoftwareVersionFromText("SIMV9.99"), std::optional<int16_t>(999));
  // Trailing spaces are ignored and one digit after the point stays one digit, so 1.7 gives 17.
  EXPECT_EQ(SoftwareVersionFromText("SIMV1.7 "), std::optional<int16_t>(17));
  EXPECT_EQ(SoftwareVersionFromText("NOPOINT"), std::optional<int16_t>(999));
  EXPECT_EQ(SoftwareVersionFromText("Vx.yz"), std::nullopt);
  EXPECT_EQ(SoftwareVersionFromText("V1.ab"), std::nullopt);
}

// Re-identifying a responder whose version text cannot be read keeps the last version but takes
// the new type and serial number.
TEST_F(ConnectionTest, UnreadableVersionKeepsTheVersionAndIdentificationGoesOn) {
  AddUnit(1, {6, "V1.23", 7, false});
  Connect("1", "1");
  ASSERT_EQ(gConnectedUnit().SoftwareVersion(), 123);
  // A register added to the pool by hand shows whether re-identification rebuilds the pool: its
  // count drops back to 0.
  gCommsManager().AddRegisterToPool(256);
  ASSERT_EQ(gCommsManager().PoolRefCount(256), 1);

  sim.SetIdentity(1, {4, "Vx.yz", 8, false});
  // Activating the listed responder again runs identification on the same slave with its new
  // identity.
  Comms().CmbResponses->activated(0);
  EXPECT_EQ(gConnectedUnit().UnitType(), 4);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 123);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 8);
  EXPECT_TRUE(gConnectedUnit().Identified());
  EXPECT_EQ(gCommsManager().PoolRefCount(256), 0) << "the pool was rebuilt";
}

TEST_F(ConnectionTest, SilentVersionKeepsThePreviousUnitsVersion) {
  AddUnit(1, {6, "V1.23", 7, false});
  Connect("1", "1");
  // With register 267 refused, the version read fails and the previous unit's version stays.
  sim.SetSupported(1, 267, false);
  sim.SetIdentity(1, {0, "V2.00", 8, false});
  Comms().CmbResponses->activated(0);
  EXPECT_EQ(gConnectedUnit().UnitType(), 0);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 123);
}

// The HART check must use the unit type just read, not the one identified before.
TEST_F(ConnectionTest, HARTBoardIsJudgedByTheUnitJustIdentified) {
  AddUnit(1, {6, "V1.00", 1, true});
  Connect("1", "1");
  EXPECT_FALSE(IsHARTBoardFitted(1));
  // The next unit is a legacy one: the previous unit's family must not hide its board.
  sim.SetIdentity(1, {-1, "V2.00", 2, true});
  Comms().CmbResponses->activated(0);
  EXPECT_EQ(gConnectedUnit().UnitType(), -1);
  EXPECT_TRUE(IsHARTBoardFitted(1));
  // With false as the second argument the check returns the flag kept from identification.
  EXPECT_TRUE(IsHARTBoardFitted(1, false)) << "callers get the cached flag";
}

// The sweep's connection sequence leaves the silent status read's
// one-register replies owed when the Connect button's sequence finds the
// register size again: the unit is still identified as what it is.
TEST_F(ConnectionTest, AStatusRegisterThatNeverAnswersCostsTheIdentificationNothing) {
  // Register 256 never answers, yet the unit is still identified and only the success message is
  // shown.
  AddUnit(1, {2, "V1.10", 289997, true});
  sim.SetRegisterFault(256, {InstrumentSim::FaultKind::Silence});
  Connect("1", "1");
  EXPECT_EQ(gConnectedUnit().UnitType(), 2);
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 110);
  EXPECT_EQ(gConnectedUnit().SerialNumber(), 289997);
  EXPECT_EQ(BarLook(*Main().SideBar()).caption, QString("TR21 M/H Q Densitometer"));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Port opened successfully and auto-detection complete.");
}

// Reset must also clear the cached HART flag from the previous connection.
TEST_F(ConnectionTest, ResettingTheConnectedUnitForgetsTheHARTBoardOfTheLastConnection) {
  AddUnit(1, {-1, "V2.00", 2, true});
  Connect("1", "1");
  ASSERT_TRUE(IsHARTBoardFitted(1));
  gConnectedUnit().Reset();
  EXPECT_FALSE(IsHARTBoardFitted(1));
}

// The second analogue output counts only on version 1.11 or later with the pwm value in range.
TEST_F(ConnectionTest, SecondAnalogueOutputFromVersion111) {
  struct Case {
    const char* version;
    bool pwmInRange;
    bool expected;
  };
  AddUnit(1);
  // V1.10 is one below the threshold; the third case fails only on range.
  for (const Case& c : {Case{"V1.11", true, true}, Case{"V1.10", true, false}, Case{"V1.11", false, false}}) {
    // The fifth identity field sets whether the pwm value reads as in range.
    sim.SetIdentity(1, {5, c.version, 1, false, c.pwmInRange});
    Connect("1", "1");
    EXPECT_EQ(gDatabase().AOUT2PWMsValid(), c.expected) << c.version << " " << c.pwmInRange;
  }
  // A legacy unit never has one.
  sim.SetIdentity(1, {-1, "V1.50", 1, false, true});
  // Even with the range flag set, a legacy unit gives false.
  Connect("1", "1");
  EXPECT_FALSE(gDatabase().AOUT2PWMsValid());
}

TEST_F(ConnectionTest, DynamicViscometerTakesItsAddressFromTheList) {
  AddUnit(4, {3, "V1.00", 42, false});
  // Register 30 holds a value that is not the dynamic viscometer's address.
  sim.SetRegister(4, 30, 99);  // not its address on this unit
  Connect("4", "4");
  EXPECT_EQ(gConnectedUnit().UnitType(), 3);
  // A dynamic viscometer's alarms window shows the listed address, 4, not register 30.
  EXPECT_EQ(Window<FrmAlarms>().LblSlave->text(), "4");
  EXPECT_EQ(Window<FrmAlarms>().LblSerial->text(), "42");

  sim.SetIdentity(4, {6, "V1.00", 43, false});
  sim.SetRegister(4, 30, 99);
  Comms().CmbResponses->activated(0);
  // Once another type answers at the same slave, the alarms window shows register 30's 99.
  EXPECT_EQ(Window<FrmAlarms>().LblSlave->text(), "99") << "other units report their own address";
}

}  // namespace
