/*
 * Tests sending a typed Modbus message: the text is read as comma-separated decimal or hex bytes,
 * a CRC is appended, and the frame goes to the simulated instrument on the port SetUp opens. The
 * reply comes back as text in the base the request was typed in, and both checksums are reported.
 * A typing error raises one "Data Error" dialog and sends nothing.
 */
#include <gtest/gtest.h>

#include "support/ModbusFixture.h"
#include "support/ScriptedDialogs.h"

namespace {
class ModbusDirectMessageTest : public ModbusSimTest {
 protected:
  void SetUp() override {
    ModbusSimTest::SetUp();
    Connect(false, false);
  }
  bool Send(const QString& text, bool hex) {
    return comms.SendModbusMessageFromText(text, hex, response, txHi, txLo, rxHi, rxLo);
  }
  ScriptedDialogs dialogs;
  // Starts as "unchanged" so a test can see that a refused or unanswered send leaves it as it was.
  QVariant response = QStringLiteral("unchanged");
  uint8_t txHi = 0, txLo = 0, rxHi = 0, rxLo = 0;
};
}  // namespace

TEST_F(ModbusDirectMessageTest, DecimalBytesWithBlanksSendTheReadRequest) {
  sim.SetRegister(1, 0, 0x01020304);
  EXPECT_TRUE(Send(QStringLiteral(" 1, 3 ,0,0 , 0,1"), false));
  ASSERT_EQ(sim.RequestCount(), 1);
  EXPECT_EQ(sim.Requests()[0], QByteArray::fromHex("010300000001840A"));
  EXPECT_EQ(txHi, 0x84);
  EXPECT_EQ(txLo, 0x0A);
  // One 16-bit word: the top half of register 0.
  EXPECT_EQ(response.toString(), "1, 3, 2, 1, 2");
  // The expected reply checksum is taken over the five reply bytes: address 1, function 3, byte
  // count 2 and the word 01 02.
  const QByteArray crc = InstrumentSim::Crc(QByteArray::fromHex("0103020102"));
  EXPECT_EQ(rxHi, uint8_t(crc[0]));
  EXPECT_EQ(rxLo, uint8_t(crc[1]));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ModbusDirectMessageTest, HexRepliesAreShownInHex) {
  EXPECT_TRUE(Send(QStringLiteral("01,03,00,2f,00,02"), true));
  EXPECT_EQ(response.toString(), "01, 03, 04, 00, 00, 00, 00");
}

TEST_F(ModbusDirectMessageTest, TypingErrorsSendNothing) {
  struct Case {
    const char* text;
    bool hex;
    const char* message;
  };
  // Decimal text refuses values outside 0 to 255 and hex digits, and hex text refuses more than
  // two digits and non-hex characters; an empty field between commas is a missing byte.
  const Case cases[] = {
      {"1,,3", false, "Missing byte in message."},
      {"1, ", false, "Missing byte in message."},
      {"1,256", false, "Error in byte in message."},
      {"1,-3", false, "Error in byte in message."},
      {"1,FF", false, "Error in byte in message."},
      {"01,100", true, "Error in hex byte in message."},
      {"01,0G", true, "Error in hex byte in message."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dialogs.messages.clear();
    EXPECT_FALSE(Send(QString::fromLatin1(c.text), c.hex));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, c.message);
    EXPECT_EQ(dialogs.LastMessage().title, "Data Error");
    EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
  }
  EXPECT_EQ(sim.RequestCount(), 0);
  EXPECT_EQ(response.toString(), "unchanged");
}

TEST_F(ModbusDirectMessageTest, TrailingCommaAndEmptyText) {
  // Both sends go unanswered, so rxHi keeps its starting zero.
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 2);
  EXPECT_TRUE(Send(QStringLiteral("1,3,0,0,0,1,"), false));
  EXPECT_TRUE(Send(QString(), false));
  ASSERT_EQ(sim.RequestCount(), 2);
  EXPECT_EQ(sim.Requests()[0], QByteArray::fromHex("010300000001840A"));
  // Empty text sends only the CRC of no bytes, FF FF.
  EXPECT_EQ(sim.Requests()[1], QByteArray::fromHex("FFFF"));
  // No reply: valid message, no reply text, but the checksum sent is known.
  EXPECT_EQ(response.toString(), "unchanged");
  EXPECT_EQ(txHi, 0xFF);
  EXPECT_EQ(txLo, 0xFF);
  EXPECT_EQ(rxHi, 0);
}

TEST_F(ModbusDirectMessageTest, MessageLongerThanTheBufferIsRefused) {
  QStringList bytes;
  for (int i = 0; i < 511; ++i) bytes << QStringLiteral("7");
  sim.QueueFault({InstrumentSim::FaultKind::Silence});
  EXPECT_TRUE(Send(bytes.join(','), false));  // 511 bytes and the CRC fill the buffer
  EXPECT_EQ(sim.Requests().at(0).size(), 513);
  // 512 bytes and the CRC make 514, one past the buffer, so the message is refused before anything
  // is sent.
  bytes << QStringLiteral("7");
  EXPECT_FALSE(Send(bytes.join(','), false));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Data Error");
  EXPECT_EQ(sim.RequestCount(), 1);
}
