#include <gtest/gtest.h>

#include "device/CCommsManager.h"

namespace {
class ModbusCrcTest : public ::testing::Test {
 protected:
  void SetUp() override { comms.Init(); }
  CCommsManager comms;
};
}  // namespace

TEST_F(ModbusCrcTest, ReadRequestVectorEndsWith840A) {
  std::array<uint8_t, 8> frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0, 0};
  comms.AppendCRC(frame, 6);
  EXPECT_EQ(frame[6], 0x84);
  EXPECT_EQ(frame[7], 0x0A);
  EXPECT_TRUE(comms.CheckCRC(frame, 8));
}

TEST_F(ModbusCrcTest, EmptyMessageGivesFFFF) {
  std::array<uint8_t, 2> frame{};
  comms.AppendCRC(frame, 0);
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[1], 0xFF);
}

TEST_F(ModbusCrcTest, RefusesLengthsOutsideTheBuffer) {
  std::array<uint8_t, 4> frame{1, 2, 3, 4};
  comms.AppendCRC(frame, 3);  // index 4 does not exist
  comms.AppendCRC(frame, -1);
  EXPECT_EQ(frame, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_FALSE(comms.CheckCRC(frame, 1));
  EXPECT_FALSE(comms.CheckCRC(frame, 5));
}

TEST_F(ModbusCrcTest, FailedCheckLeavesTheFrameAsReceived) {
  std::array<uint8_t, 8> frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0B};
  EXPECT_FALSE(comms.CheckCRC(frame, 8));
  EXPECT_EQ(frame[7], 0x0B);
}

// The tables filled by Init match the published ones at both ends.
TEST_F(ModbusCrcTest, TablesMatchThePublishedOnes) {
  // A one-byte message exposes one entry of each table: CRC = FF ^ CRCHi[i], CRCLo[i].
  const uint8_t hi[] = {0x00, 0xC1, 0x81, 0x40, 0x01, 0xC0, 0x80, 0x41};
  const uint8_t lo[] = {0x00, 0xC0, 0xC1, 0x01, 0xC3, 0x03, 0x02, 0xC2};
  for (int i = 0; i < 8; ++i) {
    std::array<uint8_t, 3> frame{static_cast<uint8_t>(i ^ 0xFF), 0, 0};  // index i into the tables
    comms.AppendCRC(frame, 1);
    EXPECT_EQ(frame[1], 0xFF ^ hi[i]) << i;
    EXPECT_EQ(frame[2], lo[i]) << i;
  }
  std::array<uint8_t, 3> last{0x00, 0, 0};  // index 0xFF
  comms.AppendCRC(last, 1);
  EXPECT_EQ(last[1], 0xFF ^ 0x40);
  EXPECT_EQ(last[2], 0x40);
}
