#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <random>

#include <QDir>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "support/InstrumentSim.h"
#include "support/LibmodbusServer.h"
#include "support/TestEnvironment.h"

namespace {
// `count` bytes from the device's end, or what came before a pause of `ms`.
QByteArray Drain(int fd, qsizetype count, int ms = 2000) {
  QByteArray out;
  pollfd p{fd, POLLIN, 0};
  while (out.size() < count && ::poll(&p, 1, ms) > 0) {
    char buf[600];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, n);
  }
  return out;
}
}  // namespace

// libmodbus appends its own CRC to raw requests; ours must be the same for
// the reference vector and for random frames of every length.
TEST(ModbusLibmodbus, CrcAgreesWithLibmodbus) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  modbus_t* ctx = modbus_new_rtu(::ptsname(master), 9600, 'N', 8, 2);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(modbus_connect(ctx), 0);
  CCommsManager comms;
  comms.Init();

  std::mt19937 random(5);
  std::vector<std::vector<uint8_t>> frames = {{0x01, 0x03, 0x00, 0x00, 0x00, 0x01}};
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> f(2 + random() % 200);
    for (uint8_t& b : f) b = static_cast<uint8_t>(random());
    frames.push_back(f);
  }
  for (const auto& frame : frames) {
    ASSERT_EQ(modbus_send_raw_request(ctx, frame.data(), static_cast<int>(frame.size())),
              static_cast<int>(frame.size() + 2));
    const QByteArray wire = Drain(master, static_cast<qsizetype>(frame.size() + 2));
    ASSERT_EQ(wire.size(), static_cast<qsizetype>(frame.size() + 2));
    std::vector<uint8_t> ours(frame);
    ours.resize(frame.size() + 2);
    comms.AppendCRC(ours, static_cast<int16_t>(frame.size()));
    EXPECT_EQ(uint8_t(wire[wire.size() - 2]), ours[frame.size()]);
    EXPECT_EQ(uint8_t(wire[wire.size() - 1]), ours[frame.size() + 1]);
  }
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frames[0].data()), 6) + "\x84\x0A",
            InstrumentSim::WithCrc(QByteArray::fromHex("010300000001")));
  modbus_close(ctx);
  modbus_free(ctx);
  ::close(master);
}

// Our comms manager against a libmodbus RTU server in 16-bit register mode:
// the server checks our request frames and CRCs, we check its replies.
class ModbusLibmodbusServerTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    ASSERT_TRUE(server.IsRunning());
    qputenv("VARNEL_COM4", server.PortPath().toLocal8Bit());
    comms.Init();
    ASSERT_TRUE(comms.OpenPort(4));
  }
  void TearDown() override {
    comms.ClosePort();
    qunsetenv("VARNEL_COM4");
    IsolatedTest::TearDown();
  }
  LibmodbusServer server;
  CCommsManager comms;
};

TEST_F(ModbusLibmodbusServerTest, ProbeWriteAndReadAgainstLibmodbus) {
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  EXPECT_EQ(comms.GetDeviceRegSize(), 0);
  EXPECT_EQ(comms.GetDeviceByteOrder(), 0);

  CCommsManager::ValueArray values{0x01020304, -1};
  ASSERT_TRUE(comms.WriteRegisters(1, 5, 2, values));
  const uint16_t* words = server.Words();
  EXPECT_EQ(words[5], 0x0102);
  EXPECT_EQ(words[6], 0x0304);
  EXPECT_EQ(words[7], 0xFFFF);
  EXPECT_EQ(words[8], 0xFFFF);

  server.Words()[100] = 0x4479;  // 998.2 as a float image, high word first
  server.Words()[101] = 0x8CCD;
  CCommsManager::ValueArray read{0};
  ASSERT_TRUE(comms.ReadRegisters(1, 100, 1, read));
  float f = 0;
  comms.ConvertBufferValueToFloat(read, 0, f);
  EXPECT_FLOAT_EQ(f, 998.2f);
  EXPECT_EQ(gModbusErrorCount, 0);
}

TEST_F(ModbusLibmodbusServerTest, LibmodbusExceptionsFailTheRead) {
  CCommsManager::ValueArray read{QVariant(3)};
  // Past the server's last word: libmodbus answers exception 2 every time.
  EXPECT_FALSE(comms.ReadRegisters(1, LibmodbusServer::kWords - 1, 1, read));
  EXPECT_EQ(read[0], QVariant(3));
  EXPECT_EQ(gModbusErrorCount, 1);
}
