/*
 * Tests the global register database: reading and writing registers by number, converting values
 * by comms and display type, simulating readings with noise, and deciding which registers the
 * connected unit type and software version support. DatabaseAccessTest clears the shared database
 * before each test, fills in a few registers of each kind, and clears it again afterwards.
 * DatabaseOnlineTest adds a comms manager connected through a simulated serial link to an
 * instrument with slave 1, so reads and writes turn into requests that the simulator records. The
 * database, the connected unit and the Modbus error count are globals, so each test must set the
 * unit type, version and mode that it relies on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "platform/Auxlib.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/QtPrinters.h"
#include "support/SimSerialLink.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

// The shared register database with a few registers of each kind.
class DatabaseAccessTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    // Init empties the shared database, so a test sees only the registers added below plus any it
    // adds itself.
    db().Init();
    // The second-output flag starts off. SecondOutputGroupFollowsTheFlagAndTheSimulatedUnit shows
    // that it decides whether register 142 exists for some units.
    db().SetAOUT2PWMsValid(false);
    // Add takes the register, comms type, display type, simulated base value and variance text.
    // Display types 0, 1, 2, 3 and 8 are float, integer, hexadecimal, text and bit mask.
    Add(1, 1, 0, QVariant(998.2), "0");                                     // float
    Add(2, 0, 1, QVariant::fromValue<int32_t>(7), "0");                     // integer
    Add(3, 0, 2, QVariant::fromValue<int32_t>(255), "0");                   // hexadecimal
    Add(4, 4, 3, QVariant("SERIAL NO 12345"), "0");                         // text over 4 registers
    Add(6, 1, 8, QVariant::fromValue<int32_t>(5), "0");                     // bit mask
    Add(7, 0, 3, QVariant("ABCD"), "0");                                    // one text register
  }
  void TearDown() override {
    db().Init();
    IsolatedTest::TearDown();
  }
  static CDatabase& db() { return gDatabase(); }
  // Register names are generated as "Register N". A version of 0 is passed as a null QVariant,
  // which means no minimum software version.
  static void Add(int16_t reg, uint8_t comms, uint8_t display, const QVariant& sim, const QString& variance,
                  uint8_t avail = kAllUnits, int16_t version = 0, bool readOnly = false, bool dynamicReadOnly = false) {
    db().AddLocation(reg, QString("Register %1").arg(reg), avail, comms, display, 255, 0, readOnly, dynamicReadOnly,
                     sim, variance, version ? QVariant(version) : QVariant());
  }
};

// The same database with the comms manager on a simulated instrument.
class DatabaseOnlineTest : public DatabaseAccessTest {
 protected:
  void SetUp() override {
    DatabaseAccessTest::SetUp();
    sim.AddSlave(1);
    comms().Init();
    // The lambda captures this, so TearDown must clear the provider before the fixture and its
    // link are destroyed.
    comms().SetControlProvider([this] { return &link; });
    comms().InitRegisterPool(CDatabase::kRegisterCount, {}, {});
    ASSERT_TRUE(comms().OpenPort(1));
    // The byte-order handshake must succeed before register reads can be decoded.
    ASSERT_TRUE(comms().EstablishDeviceByteOrderAndRegSize());
    // Dropping the handshake's requests lets each test count only the requests it causes itself.
    sim.ClearRequests();
  }
  void TearDown() override {
    // The port is closed and the provider dropped before the base TearDown re-initialises the
    // database.
    comms().ClosePort();
    comms().SetControlProvider(nullptr);
    DatabaseAccessTest::TearDown();
  }
  static CCommsManager& comms() { return gCommsManager(); }
  // Gives the internal 32-bit register image of a float, which the tests compare with the
  // simulator's registers.
  static int32_t Image(float f) {
    int32_t image = 0;
    Auxlib::FloatToInternal(f, image);
    return image;
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  InstrumentSim sim;
  SimSerialLink link{sim, clock};
};

}  // namespace

TEST_F(DatabaseAccessTest, RegistersOutsideTheMapReadNullAndRefuseWrites) {
  // The map has 512 registers (see valid.size() below), so -1, 512 and 600 all lie outside it.
  for (int16_t reg : {int16_t(-1), int16_t(512), int16_t(600)}) {
    EXPECT_FALSE(db().GetValue(reg).isValid()) << reg;
    EXPECT_FALSE(db().SetValue(reg, 5)) << reg;
    EXPECT_FALSE(db().IsSupportedRegister(reg)) << reg;
    db().SetSimValueDirect(reg, 5);  // ignored, no out-of-bounds write
  }
  db().SetSimulationMode(true);
  EXPECT_FALSE(db().GetValue(512).isValid());
}

TEST_F(DatabaseAccessTest, PortClosedWriteKeepsValueAsLastValueAndFails) {
  // A register that was never read or written reports an int16 zero as its last value.
  EXPECT_EQ(db().GetValue(2), QVariant::fromValue<int16_t>(0));  // never read or written
  EXPECT_FALSE(db().SetValue(2, 5));
  EXPECT_EQ(db().GetValue(2), QVariant(5));
}

TEST_F(DatabaseAccessTest, ValuesThatCannotBeConvertedAreRefusedAndChangeNothing) {
  // These three writes fail on the closed port but still leave 12.5, 5 and 6 as last values, which
  // the refusals below must not change.
  ASSERT_FALSE(db().SetValue(1, 12.5));  // port closed: kept as the last value
  ASSERT_FALSE(db().SetValue(2, 5));
  ASSERT_FALSE(db().SetValue(3, 6));
  struct Case {
    int16_t reg;
    QVariant value;
    QVariant kept;
  };
  // Float registers refuse 1e39, which is above single precision's maximum of about 3.4e38.
  // Integers refuse anything outside the range from -2^31 to 2^31-1. Hexadecimal registers accept
  // up to 4294967295 (see WritesSendTheRegisterImages) but refuse 2^32.
  const Case cases[] = {
      {1, QVariant(), 12.5},
      {1, QVariant("not a number"), 12.5},
      {1, QVariant(std::numeric_limits<double>::quiet_NaN()), 12.5},
      {1, QVariant(1e39), 12.5},  // beyond single precision
      {2, QVariant(), 5},
      {2, QVariant("abc"), 5},
      {2, QVariant(2147483648.0), 5},  // beyond 32 bits
      {2, QVariant(-2147483649.0), 5},
      {2, QVariant(std::numeric_limits<double>::infinity()), 5},
      {3, QVariant(4294967296.0), 6},  // a bit pattern still has only 32 bits
      {3, QVariant(-2147483649.0), 6},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(db().SetValue(c.reg, c.value)) << c.reg << " " << c.value.toString().toStdString();
    EXPECT_EQ(db().GetValue(c.reg), c.kept) << c.reg;
  }
  // In simulation mode a null value is still refused, and the simulated base value 7 stays as it
  // is.
  db().SetSimulationMode(true);
  EXPECT_FALSE(db().SetValue(2, QVariant()));
  EXPECT_EQ(db().GetValue(2), QVariant::fromValue<int32_t>(7));  // simulated value untouched
}

TEST_F(DatabaseAccessTest, ReadOnlyRegistersRefuseWrites) {
  // Register 10 is always read-only, while register 21 is read-only only on a dynamic viscometer.
  Add(10, 0, 1, QVariant::fromValue<int32_t>(1), "0", kAllUnits, 0, true, false);
  Add(21, 0, 1, QVariant::fromValue<int32_t>(1), "0", kAllUnits, 0, false, true);
  db().SetSimulationMode(true);
  EXPECT_FALSE(db().SetValue(10, 2));
  EXPECT_TRUE(db().SetValue(21, 2));  // dynamic read-only applies to the dynamic viscometer only
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);
  // After the unit becomes kUnitVS31Dynamic, register 21 refuses the write and keeps the 2 written
  // earlier.
  EXPECT_FALSE(db().SetValue(21, 3));
  EXPECT_EQ(db().GetValue(21), QVariant(2));
  EXPECT_TRUE(db().IsReadOnlyRegister(21));
}

TEST_F(DatabaseAccessTest, SimulationWithoutVarianceGivesTheBaseValueExactly) {
  db().SetSimulationMode(true);
  // A variance of "0" adds no noise, so every simulated read gives exactly the base value.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(db().GetValue(1), QVariant(998.2));
  EXPECT_EQ(db().GetValue(4), QVariant("SERIAL NO 12345"));
  // Simulated reads come from SimBaseValue and leave Value alone.
  EXPECT_EQ(db().Location(1)->Value, QVariant::fromValue<int16_t>(0));  // the last value is not touched
}

TEST_F(DatabaseAccessTest, SimulationNoiseStaysWithinBasePlusVariance) {
  // The variance's sign sets the direction of the noise: "0.5" gives values in [998.2, 998.7), and
  // "-2" gives values in (98, 100].
  Add(1, 1, 0, QVariant(998.2), "0.5");
  Add(2, 0, 1, QVariant::fromValue<int32_t>(100), "-2");
  db().SetSimulationMode(true);
  for (int i = 0; i < 500; ++i) {
    const double v = db().GetValue(1).toDouble();
    ASSERT_GE(v, 998.2);
    ASSERT_LT(v, 998.7);
    const double w = db().GetValue(2).toDouble();
    ASSERT_LE(w, 100.0);
    ASSERT_GT(w, 98.0);
  }
}

TEST_F(DatabaseAccessTest, SimulatedStatusWordNeverHasBit20AndIsNeverPositive) {
  // The base value has only bit 20 set, yet every simulated read comes back as an Int that is at
  // most zero and has that bit clear.
  Add(296, 0, 8, QVariant::fromValue<int32_t>(0x100000), "0");
  db().SetSimulationMode(true);
  for (int i = 0; i < 500; ++i) {
    const QVariant v = db().GetValue(296);
    ASSERT_EQ(v.metaType().id(), QMetaType::Int);
    ASSERT_LE(v.toInt(), 0);
    ASSERT_EQ(v.toInt() & 0x100000, 0);
  }
}

TEST_F(DatabaseAccessTest, SimulatedWritesChangeLaterReadsAndSurviveLeavingSimulation) {
  db().SetSimulationMode(true);
  // A simulated write updates SimBaseValue. That value stays after simulation ends, while the last
  // value remains the zero never touched on the closed port.
  EXPECT_TRUE(db().SetValue(2, 42));
  EXPECT_EQ(db().GetValue(2), QVariant(42));
  db().SetSimValueDirect(10, 9);  // no record: ignored by reads, but no failure
  db().SetSimulationMode(false);
  EXPECT_EQ(db().Location(2)->SimBaseValue, QVariant(42));
  EXPECT_EQ(db().GetValue(2), QVariant::fromValue<int16_t>(0));  // port closed: the last value
}

TEST_F(DatabaseAccessTest, SetSimValueDirectIgnoresModeApplicabilityAndReadOnly) {
  // Register 12 is read-only and available only to fork units, and simulation is off.
  // SetSimValueDirect still stores 77, which a simulated read as an FQ11 returns.
  Add(12, 0, 1, QVariant::fromValue<int32_t>(1), "0", UnitBit::Fork, 0, true);
  db().SetSimValueDirect(12, 77);
  EXPECT_EQ(db().Location(12)->SimBaseValue, QVariant(77));
  gConnectedUnit().SetUnitType(kUnitFQ11);
  db().SetSimulationMode(true);
  EXPECT_EQ(db().GetValue(12), QVariant(77));
}

TEST_F(DatabaseAccessTest, RegisterOfAnotherUnitReadsNull) {
  // With availability limited to Lenvara, a TR21 gets null and a refused write, while a VS31
  // Lenvara reads the simulated 1.
  Add(13, 0, 1, QVariant::fromValue<int32_t>(1), "0", UnitBit::Lenvara);
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  db().SetSimulationMode(true);
  EXPECT_FALSE(db().GetValue(13).isValid());
  EXPECT_FALSE(db().SetValue(13, 1));
  gConnectedUnit().SetUnitType(kUnitVS31Lenvara);
  EXPECT_EQ(db().GetValue(13), QVariant(1));
}

TEST_F(DatabaseAccessTest, DynamicViscometerVersionLimits) {
  struct Case {
    int16_t reg;
    int16_t firstVersion;
  };
  // Each register is paired with its first supported version. On unit type 3 a version one below
  // fails: for example, 422 is unsupported at 109 and supported at 110. Unit type 4 supports it at
  // both versions.
  const Case cases[] = {{295, 109}, {337, 109}, {339, 109}, {422, 110}, {423, 110}, {425, 110},
                        {322, 111}, {323, 111}, {324, 111}, {326, 109}, {328, 109}};
  for (const Case& c : cases) Add(c.reg, 0, 1, QVariant(0), "0");
  // Register 325 has no version limit and is supported even at version 100.
  Add(325, 0, 1, QVariant(0), "0");
  for (int32_t unit : {3, 4}) {
    gConnectedUnit().SetUnitType(unit);
    for (const Case& c : cases) {
      gConnectedUnit().SetSoftwareVersion(static_cast<int16_t>(c.firstVersion - 1));
      EXPECT_EQ(db().IsSupportedRegister(c.reg), unit != 3) << unit << " " << c.reg;
      gConnectedUnit().SetSoftwareVersion(c.firstVersion);
      EXPECT_TRUE(db().IsSupportedRegister(c.reg)) << unit << " " << c.reg;
    }
    gConnectedUnit().SetSoftwareVersion(100);
    EXPECT_TRUE(db().IsSupportedRegister(325));
  }
  // On the dynamic viscometer at version 110, 323 (first version 111) is unsupported and 423
  // (first version 110) is supported.
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);
  gConnectedUnit().SetSoftwareVersion(110);
  EXPECT_FALSE(db().IsSupportedRegister(323));
  EXPECT_TRUE(db().IsSupportedRegister(423));
}

TEST_F(DatabaseAccessTest, MinimumSoftwareVersionExemptsTheSecondOutputOfLegacyUnits) {
  // Both registers need version 105. A legacy unit at version 0 still gets register 16 but not 20,
  // and a TR21 gets neither until version 105.
  Add(16, 0, 1, QVariant(0), "0", kAllUnits, 105);
  Add(20, 0, 1, QVariant(0), "0", kAllUnits, 105);
  gConnectedUnit().SetSoftwareVersion(0);
  gConnectedUnit().SetUnitType(kUnitLegacy);
  EXPECT_TRUE(db().IsSupportedRegister(16));
  EXPECT_FALSE(db().IsSupportedRegister(20));
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  EXPECT_FALSE(db().IsSupportedRegister(16));
  EXPECT_FALSE(db().IsSupportedRegister(20));
  gConnectedUnit().SetSoftwareVersion(105);
  EXPECT_TRUE(db().IsSupportedRegister(20));
}

TEST_F(DatabaseAccessTest, SecondOutputGroupFollowsTheFlagAndTheSimulatedUnit) {
  Add(142, 1, 0, QVariant(4.0), "0");
  struct Case {
    int32_t unit;
    bool simulation;
    bool flag;
    bool supported;
  };
  // In simulation, unit types 3 and 5 follow the flag and type 0 never gets the register. Out of
  // simulation, the flag decides for types 0 and 6. Legacy units get it in every case listed.
  const Case cases[] = {
      {0, true, false, false}, {0, true, true, false},  {3, true, false, false}, {3, true, true, true},
      {5, true, true, true},   {5, true, false, false}, {0, false, false, false}, {0, false, true, true},
      {6, false, true, true},  {kUnitLegacy, false, false, true}, {kUnitLegacy, true, false, true},
  };
  for (const Case& c : cases) {
    gConnectedUnit().SetUnitType(c.unit);
    db().SetSimulationMode(c.simulation);
    db().SetAOUT2PWMsValid(c.flag);
    EXPECT_EQ(db().IsSupportedRegister(142), c.supported) << c.unit << c.simulation << c.flag;
  }
}

TEST_F(DatabaseAccessTest, InterpretValueByDisplayType) {
  int32_t image = 0;
  Auxlib::FloatToInternal(1.5f, image);
  // The arguments are the buffer, an index into it and a display type. Index 0 with type 0 gives
  // the float 1.5. 0x44434241 holds "ABCD" with 'A' in the lowest byte, and types 3 and 4 both
  // read it as text. Types 1 and 8 both give -7. Indices 3 and -1 lie outside the buffer and give
  // null.
  const QVariantList buffer{image, 0x44434241, -7};
  EXPECT_EQ(db().InterpretValue(buffer, 0, 0), QVariant(1.5f));
  EXPECT_EQ(db().InterpretValue(buffer, 1, 3), QVariant("ABCD"));
  EXPECT_EQ(db().InterpretValue(buffer, 1, 4), QVariant("ABCD"));
  EXPECT_EQ(db().InterpretValue(buffer, 2, 1), QVariant(-7));
  EXPECT_EQ(db().InterpretValue(buffer, 2, 8), QVariant(-7));
  EXPECT_FALSE(db().InterpretValue(buffer, 3, 1).isValid());
  EXPECT_FALSE(db().InterpretValue(buffer, -1, 1).isValid());
}

TEST_F(DatabaseAccessTest, RegisterMapDetailsExchangeFloatAndIntegerTypes) {
  Add(20, 9, 1, QVariant(0), "0");  // a comms type without a pool type
  std::vector<bool> valid;
  // The vector is pre-filled with 77 so that entries left unchanged can be seen, such as register
  // 20, whose comms type 9 has no pool type.
  std::vector<uint8_t> types(CDatabase::kRegisterCount, 77);
  db().GetRegisterMapDetails(valid, types);
  ASSERT_EQ(valid.size(), 512u);
  EXPECT_TRUE(valid[1]);
  EXPECT_FALSE(valid[0]);  // exists on no unit
  EXPECT_EQ(types[1], 0);  // float register
  EXPECT_EQ(types[2], 1);  // integer register
  EXPECT_EQ(types[4], 4);
  EXPECT_EQ(types[20], 77);
}

TEST_F(DatabaseOnlineTest, ReadsConvertByCommsAndDisplayType) {
  sim.SetRegister(1, 1, Image(998.25f));
  sim.SetRegister(1, 2, -12);
  sim.SetRegister(1, 3, 255);
  for (int i = 0; i < 4; ++i) sim.SetRegister(1, 4 + i, 0);
  const QByteArray text = "SERIAL NO 12345 ";
  for (int i = 0; i < 4; ++i) {
    uint32_t v = 0;
    // Bytes are packed from the fourth down to the first, so the first character of each group of
    // four ends up in the lowest byte of its register.
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(text[4 * i + b]);
    sim.SetRegister(1, 4 + i, static_cast<int32_t>(v));
  }
  EXPECT_EQ(db().GetValue(1), QVariant(998.25f));
  EXPECT_EQ(db().GetValue(2), QVariant(-12));
  EXPECT_EQ(db().GetValue(3), QVariant(255));
  EXPECT_EQ(db().GetValue(4), QVariant("SERIAL NO 12345 "));
  // The four reads make four requests. The text read is a single function 03 request for 4
  // registers starting at register 4.
  ASSERT_EQ(sim.RequestCount(), 4);
  EXPECT_EQ(sim.Requests()[3].mid(1, 5), QByteArray::fromHex("030004" "0004"));  // 4 registers from 4
  EXPECT_EQ(db().Location(4)->Value, QVariant("SERIAL NO 12345 "));
}

TEST_F(DatabaseOnlineTest, WritesSendTheRegisterImages) {
  EXPECT_TRUE(db().SetValue(1, 2.5));
  EXPECT_EQ(sim.Register(1, 1), Image(2.5f));
  EXPECT_TRUE(db().SetValue(3, 65535.0));
  EXPECT_EQ(sim.Register(1, 3), 0x0000FFFF);
  // An unsigned bit pattern is accepted for a hexadecimal register: 4294967295 is stored as -1.
  EXPECT_TRUE(db().SetValue(3, 4294967295.0));  // a bit pattern given unsigned
  EXPECT_EQ(sim.Register(1, 3), -1);
  EXPECT_TRUE(db().SetValue(2, 2.5));  // rounded half to even
  EXPECT_EQ(sim.Register(1, 2), 2);
  EXPECT_TRUE(db().SetValue(4, "NEW TEXT"));
  const QByteArray write = sim.Requests().back();
  // Function 0x10 writes 4 registers from register 4 with 16 data bytes. "NEW TEXT" is padded with
  // spaces, so register 6 holds four spaces, and register 4 holds 'N' (0x4E), 'E', 'W' and ' '
  // from the lowest byte up.
  EXPECT_EQ(write.mid(1, 6), QByteArray::fromHex("10" "0004" "0004" "10"));  // 4 registers, 16 bytes
  EXPECT_EQ(sim.Register(1, 4), 0x2057454E);  // "NEW " with the first character lowest
  EXPECT_EQ(sim.Register(1, 6), 0x20202020);
  EXPECT_EQ(db().Location(4)->Value, QVariant("NEW TEXT"));
}

// Unavailable registers and unconvertible values are refused before any request is built, so the
// simulator sees no traffic and no Modbus error is counted.
TEST_F(DatabaseOnlineTest, RefusedRegistersAndValuesSendNothing) {
  Add(13, 0, 1, QVariant(1), "0", UnitBit::Lenvara);
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  EXPECT_FALSE(db().GetValue(13).isValid());
  EXPECT_FALSE(db().SetValue(13, 1));
  EXPECT_FALSE(db().SetValue(2, QVariant()));
  EXPECT_FALSE(db().SetValue(2, "x"));
  EXPECT_FALSE(db().SetValue(1, 1e300));
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(gModbusErrorCount, 0);
}

TEST_F(DatabaseOnlineTest, FailedReadLeavesNullAsTheLastValue) {
  // An exception reply gives a null read and one Modbus error. After the port closes, the null is
  // returned as the last value without a new request.
  sim.SetSupported(1, 2, false);  // exception replies
  EXPECT_FALSE(db().GetValue(2).isValid());
  EXPECT_EQ(gModbusErrorCount, 1);  // counted once, by the read itself
  comms().ClosePort();
  const int requests = sim.RequestCount();
  EXPECT_FALSE(db().GetValue(2).isValid());
  EXPECT_EQ(sim.RequestCount(), requests);
}

TEST_F(DatabaseOnlineTest, FailedWriteKeepsTheValueAndFails) {
  sim.SetSupported(1, 2, false);
  EXPECT_FALSE(db().SetValue(2, 9));
  comms().ClosePort();
  // The failed write still stores 9 as the last value, which the read returns once the port is
  // closed.
  EXPECT_EQ(db().GetValue(2), QVariant(9));
}

// Every register of the shipped database, simulated as every unit type.
TEST_F(DatabaseAccessTest, ShippedDatabaseSimulatesEveryRegisterOfEveryUnitType) {
  ASSERT_TRUE(db().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb"));
  db().SetSimulationMode(true);
  // The flag is set and version 999 is high enough that no register is hidden by the second-output
  // or version rules.
  db().SetAOUT2PWMsValid(true);
  gConnectedUnit().SetSoftwareVersion(999);
  int reads = 0;
  for (int32_t unit : {-1, 0, 1, 2, 3, 4, 5, 6}) {
    gConnectedUnit().SetUnitType(unit);
    const uint8_t bit = AvailabilityBitOfUnitType(unit);
    for (int16_t reg = 0; reg < CDatabase::kRegisterCount; ++reg) {
      const RegisterLocation* loc = db().Location(reg);
      // Registers the unit type cannot use are skipped, so every register that is read must give a
      // valid value.
      if (!(loc->Availability & bit)) continue;
      for (int i = 0; i < 3; ++i, ++reads) {
        const QVariant v = db().GetValue(reg);
        ASSERT_TRUE(v.isValid()) << unit << " " << reg;
        if (reg == 296) continue;  // a random status word
        // Text registers have no noise and must equal their base value. Numeric registers must lie
        // within the base plus or minus the absolute variance.
        if (loc->SimBaseValue.metaType().id() == QMetaType::QString) {
          ASSERT_EQ(v, loc->SimBaseValue) << reg;
          continue;
        }
        const double base = loc->SimBaseValue.toDouble();
        const double variance = loc->SimVariance.toString().toDouble();
        ASSERT_GE(v.toDouble(), base - std::fabs(variance)) << unit << " " << reg;
        ASSERT_LE(v.toDouble(), base + std::fabs(variance)) << unit << " " << reg;
      }
    }
  }
  // More than 1000 reads shows that the import and the availability filter actually exercised many
  // registers.
  EXPECT_GT(reads, 1000);
}
