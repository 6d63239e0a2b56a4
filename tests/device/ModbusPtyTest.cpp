// End to end: the comms manager with its own serial-port control, talking to
// the simulated instrument on the far end of a pseudo-terminal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/ModbusWire.h"
#include "support/TestEnvironment.h"

using Fault = InstrumentSim::FaultKind;

namespace {

// Runs the comms manager end to end against the simulator's pseudo-terminal. The VARNEL_COM2
// environment variable stands in for port 2, and the error log goes into the isolated program
// directory.
class ModbusPtyFixture : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // The log path is inside the isolated directory, so Log() returns only the lines written by
    // this test.
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    // Reply time-outs are spent on the fake clock, but a silent line still waits in real time, up
    // to this cap per wait.
    clock.SetRealWaitCap(kRealWaitCapMs);
  }
  // Slave 1 in the given format, slave 7 in the opposite one; port COM2 open and probed.
  void Connect(bool registers32, bool littleEndian) {
    sim.AddSlave(1, registers32, littleEndian);
    // Slave 7 gets the opposite register size and byte order, so a test can see that the probe
    // works per slave.
    sim.AddSlave(7, !registers32, !littleEndian);
    ASSERT_TRUE(sim.Start());
    // The environment variable maps port 2 onto the simulator's pseudo-terminal path, so it must
    // be set before OpenPort(2).
    qputenv("VARNEL_COM2", sim.PortPath().toLocal8Bit());
    comms.Init();
    ASSERT_TRUE(comms.OpenPort(2));
    // The probe of slave 1 sets byte order and register size. The setup's requests are then
    // cleared so that tests count only their own.
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    sim.ClearRequests();
  }
  void TearDown() override {
    // The port is closed before the variable is unset and the isolated directory is torn down.
    comms.ClosePort();
    qunsetenv("VARNEL_COM2");
    IsolatedTest::TearDown();
  }
  QByteArray Log() const {
    QFile f(gErrorLogPath);
    // A missing log file reads as empty, which is the expected log of a test that logged nothing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A reply's time-out is spent on the fake clock; a silent line costs this much real time.
  static constexpr int kRealWaitCapMs = 300;
  FakeClock clock;
  InstrumentSim sim;
  CCommsManager comms;
};

class ModbusPtyTest : public ModbusPtyFixture, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    ModbusPtyFixture::SetUp();
    Connect(GetParam().registers32, GetParam().littleEndian);
  }
  // Builds the expected data bytes and quantity field for the parameter's byte order and register
  // size.
  QByteArray Wire(uint32_t v) const { return WireBytes(v, GetParam().littleEndian); }
  QByteArray Quantity(int n) const { return QuantityField(n, GetParam().registers32); }

};
}  // namespace

// Every test runs in all four combinations of 16- or 32-bit registers and big- or little-endian
// order, named after its format.
INSTANTIATE_TEST_SUITE_P(AllFormats, ModbusPtyTest,
                         ::testing::Values(Format{"Words16BigEndian", false, false},
                                           Format{"Words16LittleEndian", false, true},
                                           Format{"Registers32BigEndian", true, false},
                                           Format{"Registers32LittleEndian", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ModbusPtyTest, ValuesOfEveryKindRoundTripWithExactBytes) {
  EXPECT_EQ(comms.GetDeviceByteOrder(), GetParam().littleEndian ? 1 : 0);
  EXPECT_EQ(comms.GetDeviceRegSize(), GetParam().registers32 ? 1 : 0);

  CCommsManager::ValueArray values{0, 0, 0};
  // -12.5f in IEEE 754 single precision is sign 1, exponent 130 and mantissa 0x480000, which gives
  // 0xC1480000.
  comms.ConvertFloatToBufferValue(-12.5f, values, 0);
  // -2 goes on the wire as its two's complement, 0xFFFFFFFE.
  values[1] = -2;
  QString text = QStringLiteral("Fork");
  // "Fork" packs with the first character lowest: 'F' 0x46, 'o' 0x6F, 'r' 0x72 and 'k' 0x6B give
  // 0x6B726F46.
  comms.SplitStringToBufferValues(text, values, 2, 1);
  ASSERT_TRUE(comms.WriteRegisters(1, 300, 3, values));
  ASSERT_EQ(sim.RequestCount(), 1);
  // Function 0x10 writes to register 0x012C (300), followed by the quantity, a byte count of 12
  // for three four-byte values, the data and the CRC.
  EXPECT_EQ(sim.Requests()[0], InstrumentSim::WithCrc(QByteArray::fromHex("0110012C") + Quantity(3) + "\x0C" +
                                                      Wire(0xC1480000) + Wire(0xFFFFFFFE) + Wire(0x6B726F46)));

  CCommsManager::ValueArray read{0, 0, 0};
  ASSERT_TRUE(comms.ReadRegisters(1, 300, 3, read));
  // Function 0x03 reads register 300, with the quantity for three values.
  EXPECT_EQ(sim.Requests()[1], InstrumentSim::WithCrc(QByteArray::fromHex("0103012C") + Quantity(3)));
  float f = 0;
  comms.ConvertBufferValueToFloat(read, 0, f);
  EXPECT_EQ(f, -12.5f);
  EXPECT_EQ(read[1], QVariant(-2));
  QString back;
  comms.BuildBufferValuesToString(read, 2, 1, back);
  EXPECT_EQ(back, "Fork");
  EXPECT_EQ(gModbusErrorCount, 0);
}

TEST_P(ModbusPtyTest, FaultsOfTheScript) {
  sim.SetRegister(1, 30, 77);
  // Each fault is queued for a single reply, and the read must still return 77, either from a
  // retry or from the faulted reply being accepted.
  const InstrumentSim::Fault faults[] = {{Fault::Exception, 2},   {Fault::SplitWithGaps, 3}, {Fault::TrailingGarbage, 0},
                                         {Fault::OtherAddress, 0}, {Fault::WrongFunction, 0}, {Fault::ShortByteCount, 4}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    sim.ClearRequests();
    sim.QueueFault(fault);
    CCommsManager::ValueArray read{0};
    ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, read));
    EXPECT_EQ(read[0], QVariant(77));
  }
  // None of these faults leaves a counted error.
  EXPECT_EQ(gModbusErrorCount, 0);
}

TEST_P(ModbusPtyTest, AnotherSlaveAnswersInItsOwnFormat) {
  comms.SetDeviceSlaveAddress(7);
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  // After the address change the probe runs again and finds slave 7's opposite flags.
  EXPECT_EQ(comms.GetDeviceByteOrder(), GetParam().littleEndian ? 0 : 1);
  EXPECT_EQ(comms.GetDeviceRegSize(), GetParam().registers32 ? 0 : 1);
  CCommsManager::ValueArray one{123456};
  ASSERT_TRUE(comms.WriteRegisters(7, 9, 1, one));
  EXPECT_EQ(sim.Register(7, 9), 123456);
  // The write reached only slave 7, so slave 1's register 9 stays 0.
  EXPECT_EQ(sim.Register(1, 9), 0);
}

using ModbusPtySilenceTest = ModbusPtyFixture;

TEST_F(ModbusPtySilenceTest, ThreeAttemptsOneCountOneLogLine) {
  Connect(true, false);
  // There is silence on all three attempts: the read gives up after three requests, counts one
  // error, logs one line and leaves the caller's value unchanged.
  sim.QueueFault({Fault::Silence}, 3);
  CCommsManager::ValueArray read{QVariant(9)};
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 1, read));
  EXPECT_EQ(sim.RequestCount(), 3);
  EXPECT_EQ(gModbusErrorCount, 1);
  EXPECT_EQ(read[0], QVariant(9));
  EXPECT_EQ(Log(), "Error reading registers 5 to 5 (inclusive).\r\n");
}

// The far end of the line closes (as a USB adapter pulled): the serial-port
// control reports the device error, the read ends at once without retries,
// and Connect's closing and opening take the device that is there again.
TEST_F(ModbusPtySilenceTest, AVanishedDeviceEndsTheReadAtOnceAndTheReturnedOneOpens) {
  Connect(true, false);
  // Stopping the simulator closes the far end of the pseudo-terminal.
  sim.Stop();
  CCommsManager::ValueArray read{QVariant(9)};
  EXPECT_FALSE(comms.ReadRegisters(1, 5, 1, read));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::DeviceGone);
  EXPECT_EQ(comms.LastResult().deviceError, EIO);
  EXPECT_TRUE(comms.DeviceGone());
  EXPECT_EQ(gModbusErrorCount, 1);

  InstrumentSim back;
  back.AddSlave(1);
  back.SetRegister(1, 5, 55);
  ASSERT_TRUE(back.Start());
  qputenv("VARNEL_COM2", back.PortPath().toLocal8Bit());
  // Closing and then opening port 2 follows the variable to the new simulator's path and clears
  // the device-gone state.
  comms.ClosePort();
  ASSERT_TRUE(comms.OpenPort(2));
  EXPECT_FALSE(comms.DeviceGone());
  ASSERT_TRUE(comms.ReadRegisters(1, 5, 1, read));
  EXPECT_EQ(read[0], QVariant(55));
  // The port is closed while the local `back`, which is destroyed before TearDown, still serves
  // the line.
  comms.ClosePort();
}
