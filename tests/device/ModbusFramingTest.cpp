#include <gtest/gtest.h>

#include "support/ModbusFixture.h"

namespace {
std::vector<uint8_t> Bytes(const QByteArray& b) { return {b.begin(), b.end()}; }

struct CompleteCase {
  const char* name;
  QByteArray bytes;
  bool complete;
  int16_t length;  // the frame length when complete
};

class ReplyCompleteTest : public ::testing::TestWithParam<CompleteCase> {};

QByteArray F(const char* hex) { return InstrumentSim::WithCrc(QByteArray::fromHex(hex)); }
}  // namespace

TEST_P(ReplyCompleteTest, RecognisesOnlyTheFourForms) {
  CCommsManager comms;
  comms.Init();
  std::vector<uint8_t> buffer = Bytes(GetParam().bytes);
  buffer.resize(std::max<size_t>(buffer.size(), 2));
  auto count = static_cast<int16_t>(GetParam().bytes.size());
  EXPECT_EQ(comms.IsReplyComplete(buffer, count), GetParam().complete);
  if (GetParam().complete) {
    EXPECT_EQ(count, GetParam().length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReplyCompleteTest,
    ::testing::Values(
        CompleteCase{"read", F("010304000000 01"), true, 9},
        CompleteCase{"readWithTrailingBytes", F("010304000000 01") + QByteArray("\x11\x22", 2), true, 9},
        CompleteCase{"readShortOfItsCount", F("010304000000 01").left(8), false, 0},
        CompleteCase{"readBadCrc", F("010304000000 01").left(8) + '\0', false, 0},
        CompleteCase{"write", F("011000050002"), true, 8},
        CompleteCase{"readException", F("018302"), true, 5},
        CompleteCase{"writeException", F("019004"), true, 5},
        CompleteCase{"otherAddress", F("070304000000 01"), true, 9},
        CompleteCase{"otherFunction", F("010404000000 01"), false, 0},
        CompleteCase{"noiseBefore", QByteArray(1, '\0') + F("010304000000 01"), false, 0},
        CompleteCase{"twoBytes", QByteArray("\x01\x83", 2), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyCompleteLimits, CountBeyondTheBufferIsNotComplete) {
  CCommsManager comms;
  comms.Init();
  std::vector<uint8_t> buffer = Bytes(F("018302"));
  int16_t count = 6;
  EXPECT_FALSE(comms.IsReplyComplete(buffer, count));
  count = 1;
  EXPECT_FALSE(comms.IsReplyComplete(buffer, count));
}

TEST(ReplyWait, AwaitsTheShortestReplyThenTheLengthItsHeaderGivesThenOneMore) {
  const struct {
    const char* bytes;
    int16_t count;
    int16_t wanted;
  } cases[] = {
      {"", 0, 5},                          // nothing yet: the shortest reply
      {"0103", 2, 5},                      // no byte count yet
      {"010304", 5, 9},                    // a read of 4 bytes: header, 4, CRC
      {"0103ff", 5, 260},                  // the largest count a reply can give
      {"011000", 5, 8},                    // a write's echo
      {"018302", 5, 6},                    // an exception that did not complete: one more
      {"010304000000010000", 9, 10},       // all there but its check: one more
      {"010404", 5, 6},                    // a function no reply has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint8_t> buffer = Bytes(QByteArray::fromHex(c.bytes));
    buffer.resize(512);
    EXPECT_EQ(CCommsManager::BytesToAwait(buffer, c.count), c.wanted);
  }
}

using ModbusTransactionTest = ModbusSimTest;

TEST_F(ModbusTransactionTest, TransmitNeedsAnOpenPortAndABufferLongEnough) {
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  EXPECT_FALSE(comms.Transmit(msg, 8));  // port closed: no call
  EXPECT_EQ(link.flushCalls, 0);
  ASSERT_TRUE(comms.OpenPort(1));
  EXPECT_FALSE(comms.Transmit(msg, 9));
  EXPECT_FALSE(comms.Transmit(msg, 0));
  EXPECT_TRUE(comms.Transmit(msg, 8));
  EXPECT_EQ(link.flushCalls, 1);
  link.failSend = true;
  EXPECT_FALSE(comms.Transmit(msg, 8));
}

TEST_F(ModbusTransactionTest, ExceptionReplyCompletesWithLengthFive) {
  ASSERT_TRUE(comms.OpenPort(1));
  sim.QueueFault({InstrumentSim::FaultKind::Exception, 2});
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  EXPECT_TRUE(comms.ModbusSendMessage(msg, 8));
  EXPECT_EQ(comms.RXLengthValue(), 5);
  EXPECT_EQ(comms.RXBufferBytes()[1], 0x83);
}

TEST_F(ModbusTransactionTest, SilentDeviceCostsOneWaitOfOneSecond) {
  ASSERT_TRUE(comms.OpenPort(1));
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 2);
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  const QTime before = clock.Now().time();
  EXPECT_FALSE(comms.ModbusSendMessage(msg, 8));
  EXPECT_EQ(link.waitCalls, 1);
  EXPECT_EQ(before.msecsTo(clock.Now().time()), 1000);
  // The same request again may take a late reply as its own: no check.
  EXPECT_FALSE(comms.ModbusSendMessage(msg, 8));
  EXPECT_EQ(before.msecsTo(clock.Now().time()), 2000);
}

// The reply a silent attempt owes is counted when it comes: another request
// after it waits for nothing first, however soon it goes out.
TEST_F(ModbusTransactionTest, AnotherRequestAfterSilenceWaitsForNothingFirst) {
  ASSERT_TRUE(comms.OpenPort(1));
  std::array<uint8_t, 8> first{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  std::array<uint8_t, 8> other{1, 3, 0, 1, 0, 1, 0xD5, 0xCA};
  for (const qint64 pauseMs : {0, 30, 1000}) {
    sim.QueueFault({InstrumentSim::FaultKind::Silence});
    EXPECT_FALSE(comms.ModbusSendMessage(first, 8));
    clock.Advance(pauseMs);
    const QTime before = clock.Now().time();
    sim.QueueFault({InstrumentSim::FaultKind::Silence});
    EXPECT_FALSE(comms.ModbusSendMessage(other, 8));
    EXPECT_EQ(before.msecsTo(clock.Now().time()), 1000) << pauseMs;
    // The next case starts from a line that owes nothing.
    clock.Advance(OwedReplies::kOwedMs);
  }
}

// An attempt that saw bytes ends as soon as no more bytes can make its
// reply: when the length its header gives has come and failed the check, or
// when the bytes stopped coming for the byte time-out; then the line is let
// fall quiet. A reply that pauses for less between its pieces is taken.
TEST_F(ModbusTransactionTest, AnAttemptThatSawBytesEndsWhenNoMoreCanMakeItsReply) {
  using Fault = InstrumentSim::FaultKind;
  constexpr int kByte = CCommsManager::kByteTimeoutMs;
  constexpr int kQuiet = CCommsManager::kQuietMs;
  constexpr int kSlice = CCommsManager::kReplyWaitSliceMs;
  // Three and six characters at 9600 baud, whole milliseconds up.
  constexpr int kRest3 = 4;
  constexpr int kRest6 = 7;
  const struct {
    const char* name;
    InstrumentSim::Fault fault;
    bool exception;  // the request is one the unit refuses
    bool answered;
    qint64 ms;       // from the request to the end of the attempt, on a line that answers at once
  } cases[] = {
      {"bad CRC", {Fault::BadCrc}, false, false, kQuiet},
      {"exception with a bad CRC", {Fault::BadCrc}, true, false, kQuiet},
      // The bytes still to come of the frame its header announces get their time on the line.
      {"cut short", {Fault::Truncated, 3}, false, false, kByte + kRest3 + kQuiet},
      // Fewer bytes than the shortest reply: seen at the end of the first slice of the wait.
      {"three bytes only", {Fault::Truncated, 6}, false, false, kSlice + kByte + kRest6 + kQuiet},
      {"another function", {Fault::WrongFunction}, false, false, kByte + kQuiet},
      {"noise before", {Fault::NoiseBefore}, false, false, kByte + kQuiet},
      {"in pieces 50 ms apart", {Fault::SplitWithGaps, 1}, false, true, 8 * 50},
  };
  comms.SetReplyWaitHook([] {});  // the windows paint between the slices of a wait, as in the program
  ASSERT_TRUE(comms.OpenPort(1));
  sim.SetSupported(1, 500, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same request each case: the last case's replies are no longer owed.
    clock.Advance(OwedReplies::kOwedMs);
    std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0, 0};
    if (c.exception) msg = {1, 3, 0x01, 0xF4, 0, 1, 0, 0};  // register 500
    comms.AppendCRC(msg, 6);
    sim.QueueFault(c.fault);
    const QTime before = clock.Now().time();
    EXPECT_EQ(comms.ModbusSendMessage(msg, 8), c.answered);
    EXPECT_EQ(before.msecsTo(clock.Now().time()), c.ms);
    EXPECT_EQ(link.Buffered(), QByteArray()) << "the line let fall quiet and dropped";
  }
}

TEST_F(ModbusTransactionTest, BadCrcIsNeverAcceptedWithinTheAttempt) {
  ASSERT_TRUE(comms.OpenPort(1));
  sim.QueueFault({InstrumentSim::FaultKind::BadCrc});
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  EXPECT_FALSE(comms.ModbusSendMessage(msg, 8));
}

TEST_F(ModbusTransactionTest, TrailingBytesStayInTheControlUntilTheNextFlush) {
  ASSERT_TRUE(comms.OpenPort(1));
  sim.QueueFault({InstrumentSim::FaultKind::TrailingGarbage});
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  EXPECT_TRUE(comms.ModbusSendMessage(msg, 8));
  EXPECT_EQ(comms.RXLengthValue(), 9);
  EXPECT_EQ(link.Buffered(), QByteArray("\xAA\x55\x00", 3));
}

TEST_F(ModbusTransactionTest, AttemptSpanningMidnightStillGetsItsSecond) {
  ASSERT_TRUE(comms.OpenPort(1));
  clock.SetTimeOfDay(QTime(23, 59, 59, 850));
  sim.QueueFault({InstrumentSim::FaultKind::SplitWithGaps, 1});  // 9 pieces, 50 ms apart
  std::array<uint8_t, 8> msg{1, 3, 0, 0, 0, 1, 0x84, 0x0A};
  EXPECT_TRUE(comms.ModbusSendMessage(msg, 8));
}
