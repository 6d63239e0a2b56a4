#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <random>

#include "device/CCommsManager.h"
#include "support/InstrumentSim.h"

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
