#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Auxlib.h"
#include "support/ModbusFixture.h"
#include "support/ModbusWire.h"

using Fault = InstrumentSim::FaultKind;

namespace {

class ModbusFormatTest : public ModbusSimTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    Connect(GetParam().registers32, GetParam().littleEndian);
  }
  // The four data bytes of a value as this device puts them on the wire.
  QByteArray Wire(uint32_t v) const { return WireBytes(v, GetParam().littleEndian); }
  // The quantity field for n values.
  QByteArray Quantity(int n) const { return QuantityField(n, GetParam().registers32); }
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(AllFormats, ModbusFormatTest,
                         ::testing::Values(Format{"Words16BigEndian", false, false},
                                           Format{"Words16LittleEndian", false, true},
                                           Format{"Registers32BigEndian", true, false},
                                           Format{"Registers32LittleEndian", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ModbusFormatTest, ProbeFindsByteOrderAndRegisterSize) {
  EXPECT_EQ(comms.GetDeviceByteOrder(), GetParam().littleEndian ? 1 : 0);
  EXPECT_EQ(comms.GetDeviceRegSize(), GetParam().registers32 ? 1 : 0);
  // Probed again: always a quantity-2 read of register 47, from the device;
  // a write kept for later waits for the read after it.
  comms.InitRegisterPool(512, std::vector<bool>(512, true), std::vector<uint8_t>(512, 0));
  comms.AddRegisterToPool(47);
  comms.KeepWritingBack({.slave = 1, .reg = 9, .values = {int32_t{5}}, .stillThatUnit = {}, .done = {}});
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  ASSERT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(sim.Requests()[0], Frame("01 03 00 2F 00 02"));
  EXPECT_EQ(comms.GetDeviceByteOrder(), GetParam().littleEndian ? 1 : 0);
  EXPECT_EQ(comms.GetDeviceRegSize(), GetParam().registers32 ? 1 : 0);
  EXPECT_TRUE(comms.WriteBackPending(1));
}

TEST_P(ModbusFormatTest, IntegerWriteAndReadWithExactBytes) {
  CCommsManager::ValueArray values{1};
  ASSERT_TRUE(comms.WriteRegisters(1, 5, 1, values));
  EXPECT_EQ(sim.Requests().at(0),
            InstrumentSim::WithCrc(QByteArray::fromHex("011000 05") + Quantity(1) + "\x04" + Wire(1)));
  EXPECT_EQ(sim.Register(1, 5), 1);

  sim.SetRegister(1, 6, -2);
  CCommsManager::ValueArray read{0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 2, read));
  EXPECT_EQ(sim.Requests().at(1), InstrumentSim::WithCrc(QByteArray::fromHex("010300 05") + Quantity(2)));
  EXPECT_EQ(read, (CCommsManager::ValueArray{1, -2}));
  EXPECT_EQ(gModbusErrorCount, 0);
}

TEST_P(ModbusFormatTest, FloatWriteAndRead) {
  CCommsManager::ValueArray values{0};
  comms.ConvertFloatToBufferValue(998.2f, values, 0);
  ASSERT_TRUE(comms.WriteRegisters(1, 10, 1, values));
  EXPECT_EQ(sim.Requests().at(0),
            InstrumentSim::WithCrc(QByteArray::fromHex("011000 0A") + Quantity(1) + "\x04" + Wire(0x44798CCD)));
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 10, 1, read));
  float f = 0;
  comms.ConvertBufferValueToFloat(read, 0, f);
  EXPECT_FLOAT_EQ(f, 998.2f);
}

TEST_P(ModbusFormatTest, TextWriteAndRead) {
  QString text = QStringLiteral("Tube\u00e9");  // one Latin-1 character beyond ASCII
  CCommsManager::ValueArray values{0, 0};
  comms.SplitStringToBufferValues(text, values, 0, 2);
  ASSERT_TRUE(comms.WriteRegisters(1, 200, 2, values));
  EXPECT_EQ(sim.Register(1, 200), 0x65627554);  // "Tube", first character lowest
  EXPECT_EQ(static_cast<uint32_t>(sim.Register(1, 201)), 0x202020E9u);
  CCommsManager::ValueArray read{0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 200, 2, read));
  QString back;
  comms.BuildBufferValuesToString(read, 0, 2, back);
  EXPECT_EQ(back, QStringLiteral("Tube\u00e9   "));
}

TEST_P(ModbusFormatTest, SilenceCostsThreeAttemptsOneCountAndOneLogLine) {
  sim.QueueFault({Fault::Silence}, 3);
  CCommsManager::ValueArray read{QVariant(7)};
  EXPECT_FALSE(comms.ReadRegisters(1, 20, 1, read));
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(read[0], QVariant(7));
  EXPECT_EQ(gModbusErrorCount, 1);
  EXPECT_EQ(Log(), "Error reading registers 20 to 20 (inclusive).\r\n");
}

TEST_F(ModbusSimTest, ProbeOfASilentDeviceLeavesBothFlagsZero) {
  Connect(true, true);
  sim.QueueFault({Fault::Silence}, 3);
  EXPECT_FALSE(comms.EstablishDeviceByteOrderAndRegSize());
  EXPECT_EQ(comms.GetDeviceByteOrder(), 0);
  EXPECT_EQ(comms.GetDeviceRegSize(), 0);
  EXPECT_EQ(Log(), "Error reading registers 47 to 47 (inclusive).\r\n");
}

// One fault on the first attempt of a read: whether that attempt counts, seen
// from the attempts made and the value returned.
using Outcome = CCommsManager::Outcome;

struct FaultCase {
  const char* name;
  Fault kind;
  int param;
  int requests;        // attempts until the read succeeded
  int alwaysRequests;  // attempts with the fault on every one (3: the read failed)
  Outcome outcome;     // the read's result with the fault on every attempt
};

class ModbusFaultTest : public ModbusSimTest, public ::testing::WithParamInterface<FaultCase> {};

INSTANTIATE_TEST_SUITE_P(
    Script, ModbusFaultTest,
    ::testing::Values(FaultCase{"Silence", Fault::Silence, 0, 2, 3, Outcome::NoReply},
                      FaultCase{"BadCrc", Fault::BadCrc, 0, 2, 3, Outcome::BadCrc},
                      FaultCase{"Exception", Fault::Exception, 2, 2, 3, Outcome::Exception},
                      FaultCase{"Truncated", Fault::Truncated, 3, 2, 3, Outcome::CutShort},
                      FaultCase{"SplitWithGaps", Fault::SplitWithGaps, 2, 1, 1, Outcome::Done},
                      FaultCase{"TrailingGarbage", Fault::TrailingGarbage, 0, 1, 1, Outcome::Done},
                      FaultCase{"OtherAddress", Fault::OtherAddress, 0, 2, 3, Outcome::OtherAddress},
                      FaultCase{"WrongFunction", Fault::WrongFunction, 0, 2, 3, Outcome::WrongReply},
                      FaultCase{"ShortByteCount", Fault::ShortByteCount, 4, 2, 3, Outcome::WrongReply},
                      FaultCase{"LateReply", Fault::LateReply, 1500, 2, 2, Outcome::Done},
                      FaultCase{"NoiseBefore", Fault::NoiseBefore, 0, 2, 3, Outcome::BadCrc}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(ModbusFaultTest, FirstAttemptFaultGivesTheSpecifiedResult) {
  Connect(true, false);
  sim.SetRegister(1, 30, 111);
  sim.SetRegister(1, 31, 222);
  sim.QueueFault({GetParam().kind, GetParam().param});
  CCommsManager::ValueArray read{0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 2, read));
  EXPECT_EQ(sim.RequestCount(), GetParam().requests);
  EXPECT_EQ(read, (CCommsManager::ValueArray{111, 222}));
  EXPECT_EQ(gModbusErrorCount, 0);
  EXPECT_EQ(Log(), "");
}

TEST_P(ModbusFaultTest, SameFaultOnEveryAttempt) {
  Connect(true, false);
  sim.QueueFault({GetParam().kind, GetParam().param}, 3);
  CCommsManager::ValueArray read{QVariant(-5), QVariant(-6)};
  const bool ok = comms.ReadRegisters(1, 30, 2, read);
  // A late reply is the same request's answer and is taken in the next attempt.
  const bool failed = GetParam().alwaysRequests == 3;
  EXPECT_EQ(ok, !failed);
  EXPECT_EQ(sim.RequestCount(), GetParam().alwaysRequests);
  EXPECT_EQ(comms.LastResult().outcome, GetParam().outcome);
  EXPECT_EQ(comms.LastResult().exceptionCode, GetParam().outcome == Outcome::Exception ? 2 : 0);
  EXPECT_EQ(gModbusErrorCount, failed ? 1 : 0);
  if (failed) {
    EXPECT_EQ(read, (CCommsManager::ValueArray{-5, -6}));
    const char* refusal = GetParam().outcome == Outcome::Exception ? " exception 02, illegal data address" : "";
    EXPECT_EQ(Log(), QStringLiteral("Error reading registers 30 to 31 (inclusive).%1\r\n").arg(QLatin1String(refusal)).toUtf8());
  }
}

TEST_F(ModbusSimTest, LateWriteEchoIsNotTakenAsRegisterValues) {
  Connect(true, false);
  sim.SetRegister(1, 30, 42);
  // The write's last echo comes after its attempt gave up, ahead of the
  // following read's own (slow) reply: the line falls quiet before the read.
  sim.QueueFault({Fault::Silence}, 2);
  sim.QueueFault({Fault::LateReply, 1050});
  sim.QueueFault({Fault::LateReply, 300});
  CCommsManager::ValueArray values{5};
  EXPECT_FALSE(comms.WriteRegisters(1, 30, 1, values));
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, read));
  EXPECT_EQ(read[0], QVariant(5));  // the write itself arrived
  EXPECT_EQ(sim.RequestCount(), 4);  // 3 writes, the read once
}

TEST_F(ModbusSimTest, AReplyAfterItsAttemptGaveUpIsNotTakenByTheNextRequest) {
  Connect(true, false);
  sim.SetRegister(1, 10, 111);
  sim.SetRegister(1, 20, 222);
  // The last attempt's reply for register 10 arrives just after it gave up,
  // ahead of the slow reply to the read of register 20.
  sim.QueueFault({Fault::Silence}, 2);
  sim.QueueFault({Fault::LateReply, 1050});
  sim.QueueFault({Fault::LateReply, 200});
  CCommsManager::ValueArray read{0};
  EXPECT_FALSE(comms.ReadRegisters(1, 10, 1, read));
  ASSERT_TRUE(comms.ReadRegisters(1, 20, 1, read));
  EXPECT_EQ(read[0], QVariant(222));
  // Three replies owed: the read asks for two registers, so that its reply
  // differs from theirs, and is answered at once.
  EXPECT_EQ(sim.RequestCount(), 4);
  EXPECT_EQ(static_cast<uint8_t>(sim.Requests().back()[5]), 2);
}

TEST_F(ModbusSimTest, ReadReplyToAWriteDoesNotCountAsWritten) {
  Connect(true, false);
  sim.QueueFault({Fault::Exception, 4}, 3);
  CCommsManager::ValueArray values{5};
  EXPECT_FALSE(comms.WriteRegisters(1, 30, 1, values));
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(Log(), "Error writing registers 30 to 30 (inclusive). exception 04, slave device failure\r\n");
}

// The error log names the unit's reason for a refusal after the range.
TEST_F(ModbusSimTest, ARefusalIsLoggedWithTheUnitsCode) {
  Connect(true, false);
  const struct {
    int code;
    const char* logged;
  } cases[] = {{1, " exception 01, illegal function"},     {2, " exception 02, illegal data address"},
               {3, " exception 03, illegal data value"},   {4, " exception 04, slave device failure"},
               {6, " exception 06, slave device busy"},    {5, " exception 05"},
               {11, " exception 0B"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    sim.QueueFault({Fault::Exception, c.code}, 6);
    QFile::remove(gErrorLogPath);
    CCommsManager::ValueArray values{0};
    EXPECT_FALSE(comms.ReadRegisters(1, 140, 1, values));
    EXPECT_FALSE(comms.WriteRegisters(1, 140, 1, values));
    EXPECT_EQ(Log(), QStringLiteral("Error reading registers 140 to 140 (inclusive).%1\r\n"
                                    "Error writing registers 140 to 140 (inclusive).%1\r\n")
                         .arg(QLatin1String(c.logged))
                         .toUtf8());
  }
}

// A unit given a new slave address may answer that write from it; every
// other reply from another address is refused as before.
TEST_F(ModbusSimTest, AWriteOfTheSlaveAddressTakesTheReplyFromTheNewAddress) {
  Connect(true, false);
  // Replies to requests that start at these registers come from address 2.
  sim.SetRegisterFault(30, {Fault::OtherAddress});
  sim.SetRegisterFault(31, {Fault::OtherAddress});
  const struct {
    const char* name;
    bool write;
    int reg;
    int value;
    bool taken;
  } cases[] = {
      {"the new address's reply", true, 30, 2, true},
      // Only that write's: the unit answers from its new address, never taken for the old one.
      {"a later read answered from the new address", false, 31, 2, false},
      {"a reply from an address not written", true, 30, 7, false},
      {"another register's write", true, 31, 2, false},
      {"a read of the address", false, 30, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ClearRequests();
    // A unit quiet for a while: a read it leaves unanswered is not asked again in another shape.
    clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
    CCommsManager::ValueArray values{c.value};
    const bool ok = c.write ? comms.WriteRegisters(1, static_cast<int16_t>(c.reg), 1, values)
                            : comms.ReadRegisters(1, static_cast<int16_t>(c.reg), 1, values, true);
    EXPECT_EQ(ok, c.taken);
    EXPECT_EQ(sim.RequestCount(), c.taken ? 1 : CCommsManager::kAttempts);
    EXPECT_EQ(comms.LastResult().outcome, c.taken ? Outcome::Done : Outcome::OtherAddress);
  }
}

// A read the caller knows the unit may refuse: only "illegal data address"
// on every attempt is that refusal, neither counted nor logged; any other
// code, or a missing register said on one attempt only, is a failed read.
TEST_F(ModbusSimTest, AnExpectedRefusalIsOnlyAMissingRegister) {
  Connect(true, false);
  const struct {
    const char* name;
    std::vector<int> codes;  // one an attempt
    bool failure;
  } cases[] = {
      {"missing", {2, 2, 2}, false},
      {"illegal function", {1, 1, 1}, true},
      {"illegal data value", {3, 3, 3}, true},
      {"slave device failure", {4, 4, 4}, true},
      {"busy", {6, 6, 6}, true},
      {"missing, then a failure", {2, 4, 4}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int code : c.codes) sim.QueueFault({Fault::Exception, code});
    QFile::remove(gErrorLogPath);
    gModbusErrorCount = 0;
    CCommsManager::ValueArray values{0};
    {
      const CCommsManager::RefusalExpected probing(comms);
      EXPECT_FALSE(comms.ReadRegisters(1, 61, 1, values));
    }
    EXPECT_EQ(gModbusErrorCount, c.failure ? 1 : 0);
    EXPECT_EQ(Log().isEmpty(), !c.failure) << Log().toStdString();
    sim.ClearFaults();
  }
}

TEST_F(ModbusSimTest, FailedSingleWriteOfRegister49IsQuiet) {
  Connect(true, false);
  sim.QueueFault({Fault::Silence}, 6);
  CCommsManager::ValueArray values{1, 2};
  EXPECT_FALSE(comms.WriteRegisters(1, 49, 1, values));
  EXPECT_EQ(gModbusErrorCount, 0);
  EXPECT_EQ(Log(), "");
  EXPECT_FALSE(comms.WriteRegisters(1, 48, 2, values));
  EXPECT_EQ(gModbusErrorCount, 1);
  EXPECT_EQ(Log(), "Error writing registers 48 to 49 (inclusive).\r\n");
}

TEST_F(ModbusSimTest, InvalidArgumentsFailAtOnceCountedAndLogged) {
  Connect(true, false);
  CCommsManager::ValueArray two{0, 0};
  CCommsManager::ValueArray many(63, QVariant(0));
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 3, two));     // array too short
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 0, two));     // no value
  EXPECT_FALSE(comms.ReadRegisters(1, 0, 63, many));   // more than one reply carries
  EXPECT_FALSE(comms.WriteRegisters(1, 0, 63, many));
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(gModbusErrorCount, 4);
  EXPECT_EQ(Log(),
            "Error reading registers 5 to 7 (inclusive).\r\n"
            "Error reading registers 5 to 4 (inclusive).\r\n"
            "Error reading registers 0 to 62 (inclusive).\r\n"
            "Error writing registers 0 to 62 (inclusive).\r\n");
  EXPECT_TRUE(comms.ReadRegisters(1, 0, 62, many));
}

TEST_F(ModbusSimTest, ClosedPortFailsEveryAttemptAtOnce) {
  CCommsManager::ValueArray read{0};
  const QTime before = clock.Now().time();
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 1, read));
  EXPECT_EQ(before.msecsTo(clock.Now().time()), 0);
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(gModbusErrorCount, 1);
}

TEST_F(ModbusSimTest, ErrorCountStaysAtItsMaximum) {
  gModbusErrorCount = 32767;
  CCommsManager::ValueArray read{0};
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 1, read));
  EXPECT_EQ(gModbusErrorCount, 32767);
}

TEST_F(ModbusSimTest, SecondAnalogueOutputPwmBounds) {
  Connect(true, false);
  struct Case {
    int32_t r68, r69;
    bool valid;
  };
  const Case cases[] = {{250, 2800, true},  {400, 4000, true},  {249, 3000, false},
                        {401, 3000, false}, {300, 2799, false}, {300, 4001, false}};
  for (const Case& c : cases) {
    sim.SetRegister(1, 68, c.r68);
    sim.SetRegister(1, 69, c.r69);
    EXPECT_EQ(comms.AOUT2PWMsValid(), c.valid) << c.r68 << " " << c.r69;
  }
  sim.QueueFault({Fault::Silence}, 3);
  EXPECT_FALSE(comms.AOUT2PWMsValid());
}

// On a line with real character times, a unit whose replies to register 9
// come late: the retry takes the late reply, and the next request goes out
// only after the retry's own reply has come (or its time has passed), so a
// register never gets another register's value. At 2.2 s, two attempts go
// unanswered before the third takes the first one's reply, and the replies
// of the second and third are waited for, each after the one before.
TEST_F(ModbusSimTest, ALateReplyNeverAnswersALaterRequest) {
  link.SetPacing(9600);
  Connect(true, false);
  for (int reg : {9, 10, 11}) sim.SetRegister(1, reg, 100 * reg);
  for (int lateMs : {300, 1200, 1500, 2200}) {
    SCOPED_TRACE(lateMs);
    sim.SetReplyDelay(9, lateMs);
    for (int reg : {9, 10, 11}) {
      CCommsManager::ValueArray value{0};
      ASSERT_TRUE(comms.ReadRegisters(1, static_cast<int16_t>(reg), 1, value)) << reg;
      EXPECT_EQ(value[0], QVariant(100 * reg)) << reg;
    }
  }
  EXPECT_EQ(gModbusErrorCount, 0);
}

// The serial device failed (an adapter pulled): the transaction ends at once
// without retries, the failure is told (and logged) once per opening of the
// port, and the port opens again when the device is back.
TEST_F(ModbusSimTest, AVanishedDeviceEndsTheTransactionAtOnceAndIsToldOnce) {
  Connect(true, false);
  std::vector<int> told;
  comms.SetDeviceGoneObserver([&](int error) { told.push_back(error); });
  link.deviceError = EIO;
  const qint64 before = clock.MonotonicMs();
  CCommsManager::ValueArray values{QVariant(7)};
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::DeviceGone);
  EXPECT_EQ(comms.LastResult().deviceError, EIO);
  EXPECT_EQ(comms.LastResult().Describe(), "device gone: Input/output error");
  EXPECT_FALSE(comms.WriteRegisters(1, 30, 1, values));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::DeviceGone);
  EXPECT_EQ(clock.MonotonicMs(), before) << "no waiting, no retries";
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(told, std::vector<int>{EIO});
  EXPECT_EQ(values[0], QVariant(7));
  // Named once: the transactions after the loss was told add no line.
  EXPECT_EQ(Log(), "Error reading registers 30 to 30 (inclusive).\r\n");
  EXPECT_EQ(gModbusErrorCount, 1);

  link.deviceError = 0;
  comms.ClosePort();
  ASSERT_TRUE(comms.OpenPort(1));
  EXPECT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  link.deviceError = ENXIO;
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(told, (std::vector<int>{EIO, ENXIO}));
}

// The values a pass needs together: one request for the block, each read
// inside it answered from that, a read outside it or after it on the line.
TEST_F(ModbusSimTest, AReadAheadAnswersTheReadsItCoversFromOneRequest) {
  Connect(true, false);
  sim.AddSlave(2);
  sim.SetRegister(2, 257, 11);
  sim.SetRegister(2, 259, 33);
  sim.ClearRequests();
  CCommsManager::ValueArray read{0};
  {
    const CCommsManager::RegisterRange blocks[] = {{257, 3}};
    const CCommsManager::ReadAhead ahead(comms, 2, blocks);
    EXPECT_TRUE(ahead.Refused().empty());
    ASSERT_TRUE(comms.ReadRegisters(2, 259, 1, read, true));
    EXPECT_EQ(read[0], QVariant(33));
    ASSERT_TRUE(comms.ReadRegisters(2, 257, 1, read, true));
    EXPECT_EQ(read[0], QVariant(11));
    EXPECT_EQ(sim.RequestCount(), 1);
    EXPECT_EQ(sim.Requests()[0], Frame("02 03 01 01 00 03"));
    // Another unit's register, or one past the block, goes to the line.
    ASSERT_TRUE(comms.ReadRegisters(1, 257, 1, read, true));
    ASSERT_TRUE(comms.ReadRegisters(2, 259, 2, read = {0, 0}, true));
    EXPECT_EQ(sim.RequestCount(), 3);
    // After a write into the block, its registers are read from the unit.
    ASSERT_TRUE(comms.WriteRegisters(2, 258, 1, CCommsManager::ValueArray{22}));
    ASSERT_TRUE(comms.ReadRegisters(2, 257, 1, read = {0}, true));
    EXPECT_EQ(read[0], QVariant(11));
    EXPECT_EQ(sim.RequestCount(), 5);
  }
  sim.SetRegister(2, 257, 12);
  ASSERT_TRUE(comms.ReadRegisters(2, 257, 1, read = {0}, true));
  EXPECT_EQ(read[0], QVariant(12));
  EXPECT_EQ(sim.RequestCount(), 6);
}

// A block with a register the unit lacks is read value by value; a block
// that got no reply fails each read it covers, counted and logged, without
// another request.
TEST_F(ModbusSimTest, AReadAheadTheUnitRefusesOrDoesNotAnswer) {
  Connect(true, false);
  sim.SetSupported(1, 258, false);
  sim.SetRegister(1, 259, 33);
  sim.ClearRequests();
  CCommsManager::ValueArray read{0};
  const CCommsManager::RegisterRange blocks[] = {{257, 3}};
  {
    const CCommsManager::ReadAhead ahead(comms, 1, blocks);
    ASSERT_EQ(ahead.Refused(), std::vector<CCommsManager::RegisterRange>{blocks[0]});
    const int afterBlock = sim.RequestCount();
    ASSERT_TRUE(comms.ReadRegisters(1, 259, 1, read, true));
    EXPECT_EQ(read[0], QVariant(33));
    EXPECT_EQ(sim.RequestCount(), afterBlock + 1);
  }
  EXPECT_EQ(gModbusErrorCount, 0);

  sim.SetSilent(1, true);
  sim.ClearRequests();
  {
    const CCommsManager::ReadAhead ahead(comms, 1, blocks);
    EXPECT_TRUE(ahead.Refused().empty());
    EXPECT_EQ(sim.RequestCount(), CCommsManager::kAttempts);
    EXPECT_FALSE(comms.ReadRegisters(1, 257, 1, read, true));
    EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::NoReply);
    EXPECT_FALSE(comms.ReadRegisters(1, 259, 1, read, true));
    EXPECT_EQ(sim.RequestCount(), CCommsManager::kAttempts);
  }
  EXPECT_EQ(gModbusErrorCount, 2);
  EXPECT_EQ(Log(), "Error reading registers 257 to 257 (inclusive).\r\nError reading registers 259 to 259 (inclusive).\r\n");
}

// Only "illegal data address" says a register is missing: a block refused
// for any other reason is no block the unit lacks, and fails only the reads
// it covers this time; the next read of the block asks the unit again.
TEST_F(ModbusSimTest, OnlyAMissingRegisterMakesAReadAheadBlockRefused) {
  Connect(true, false);
  sim.SetRegister(1, 259, 33);
  const CCommsManager::RegisterRange blocks[] = {{257, 3}};
  for (const int code : {1, 3, 4, 6}) {
    SCOPED_TRACE(code);
    sim.QueueFault({Fault::Exception, code}, CCommsManager::kAttempts);
    CCommsManager::ValueArray read{0};
    {
      const CCommsManager::ReadAhead ahead(comms, 1, blocks);
      EXPECT_TRUE(ahead.Refused().empty());
      EXPECT_FALSE(comms.ReadRegisters(1, 259, 1, read, true));
      EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::Exception);
    }
    sim.ClearRequests();
    {
      const CCommsManager::ReadAhead ahead(comms, 1, blocks);
      ASSERT_TRUE(comms.ReadRegisters(1, 259, 1, read, true));
      EXPECT_EQ(read[0], QVariant(33));
      EXPECT_EQ(sim.RequestCount(), 1) << "the block, read again";
    }
  }
}

// A reply whose first bytes come just before the wait is over is heard to
// its end and taken: cut there, it would pass for a damaged one and be asked again.
TEST_F(ModbusSimTest, AReplyThatBeginsAsTheWaitEndsIsHeardWhole) {
  link.SetPacing(9600);
  Connect(true, false);
  sim.SetRegister(1, 10, 111);
  sim.QueueFault({Fault::LateReply, 983});
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 10, 1, read));
  EXPECT_EQ(read[0], QVariant(111));
  EXPECT_EQ(sim.RequestCount(), 1);
}
