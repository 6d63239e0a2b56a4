// A whole reply from the unit, with a good check, that does not answer the
// request: never taken as its answer. Each case is a reply that only one of
// the checks refuses.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <cerrno>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/SerialLink.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/TestEnvironment.h"

namespace {

// A line on which every request is answered with the same frame (a read
// with `readReply` where one is set). A wait for bytes that do not come
// takes its time on the fake clock, and a program that asks on and on fails
// here within kMostRequests, with its device gone: a fault makes the test
// fail, never hang.
class OneReplyLink : public SerialLink {
 public:
  explicit OneReplyLink(FakeClock& clock) : clock_(clock) {}
  bool OpenPort(const QString&, int32_t, int16_t, const QString&, int16_t) override { return true; }
  void ClosePort() override {}
  bool FlushRXBuffer() override {
    buffer_.clear();
    return true;
  }
  bool SendMessage(std::span<uint8_t> request, int16_t&) override {
    if (++sent > kMostRequests) return false;
    buffer_ = request.size() > 1 && request[1] == 3 && !readReply.isEmpty() ? readReply : reply;
    return true;
  }
  int DeviceError() const override { return sent > kMostRequests ? EIO : 0; }
  int16_t GetCurrentRXBufferContents(std::span<uint8_t> buffer, int16_t) override {
    std::copy(buffer_.begin(), buffer_.end(), buffer.begin());
    return static_cast<int16_t>(buffer_.size());
  }
  int16_t ExtractRXResponse(std::span<uint8_t> buffer, int16_t, int16_t& n) override {
    const auto taken = std::min<qsizetype>(n, buffer_.size());
    std::copy(buffer_.begin(), buffer_.begin() + taken, buffer.begin());
    buffer_.remove(0, taken);
    return static_cast<int16_t>(taken);
  }
  void WaitForResponseBytes(int16_t wanted, int32_t ms) override {
    if (buffer_.size() < wanted) clock_.Advance(ms);
  }
  bool KeepsLineTime() const override { return false; }  // the reply comes with the request

  static constexpr int kMostRequests = 100;
  QByteArray reply;
  QByteArray readReply;
  int sent = 0;

 private:
  FakeClock& clock_;
  QByteArray buffer_;
};

class ModbusReplyChecksTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    comms.Init();
    comms.SetControlProvider([this] { return &link; });
    ASSERT_TRUE(comms.OpenPort(1));
    // Found to count 32-bit registers: register 47 as 4 bytes (two registers asked).
    link.reply = Frame("01 03 08 00000000 00000000");
    ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
    ASSERT_EQ(comms.GetDeviceRegSize(), 1);
  }
  void TearDown() override {
    EXPECT_LE(link.sent, OneReplyLink::kMostRequests) << "the program asked on and on";
    IsolatedTest::TearDown();
  }
  static QByteArray Frame(const char* hex) { return InstrumentSim::WithCrc(QByteArray::fromHex(hex)); }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 0};
  OneReplyLink link{clock};
  CCommsManager comms;
};

}  // namespace

TEST_F(ModbusReplyChecksTest, AReadReplyThatAnswersAnotherRequestFailsTheRead) {
  const struct {
    const char* name;
    const char* reply;  // to a read of register 30, one value
  } cases[] = {
      {"more data bytes than asked", "01 03 08 0000006F 000000DE"},
      {"the data bytes of the other register size", "01 03 02 006F"},
      {"an exception of another function", "01 90 02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link.reply = Frame(c.reply);
    CCommsManager::ValueArray values{0};
    const uint32_t replies = comms.RepliesReceived();
    EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
    EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::WrongReply);
    EXPECT_EQ(comms.RepliesReceived(), replies) << "a refused reply is no answer";
  }
}

// On a line that owes nothing, so that the read asks for what it wants alone.
TEST_F(ModbusReplyChecksTest, TheUnitsRefusalIsItsAnswer) {
  link.reply = Frame("01 83 02");
  CCommsManager::ValueArray values{0};
  const uint32_t replies = comms.RepliesReceived();
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::Exception);
  EXPECT_EQ(comms.RepliesReceived(), replies + CCommsManager::kAttempts);
  link.reply = Frame("01 03 04 0000006F");
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(values[0], QVariant(111));
}

// A unit found to count 16-bit words is asked two words a value: a reply of
// four bytes a word (a 32-bit unit swapped in at its address) answers
// another request, and none of its bytes becomes a value.
TEST_F(ModbusReplyChecksTest, AUnitFoundToCountWordsRefusesTheByteCountOfTheOtherSize) {
  link.reply = Frame("01 03 04 00000000");
  ASSERT_TRUE(comms.EstablishDeviceByteOrderAndRegSize());
  ASSERT_EQ(comms.GetDeviceRegSize(), 0);
  link.reply = Frame("01 03 08 0000006F 000000DE");
  CCommsManager::ValueArray values{0};
  EXPECT_FALSE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::WrongReply);
  EXPECT_EQ(values[0], QVariant(0));
  // Once the refused replies' time is over, the read asks for its value alone.
  clock.Advance(OwedReplies::kOwedMs);
  link.reply = Frame("01 03 04 0000006F");
  ASSERT_TRUE(comms.ReadRegisters(1, 30, 1, values));
  EXPECT_EQ(values[0], QVariant(111));
}

TEST_F(ModbusReplyChecksTest, AWriteEchoOfAnotherRegisterOrQuantityFailsTheWrite) {
  const struct {
    const char* name;
    const char* echo;  // to a write of register 40, one value
  } cases[] = {
      {"another register", "01 10 0029 0001"},
      {"another quantity", "01 10 0028 0002"},
      {"an exception of another function", "01 83 02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link.reply = Frame(c.echo);
    CCommsManager::ValueArray values{5};
    EXPECT_FALSE(comms.WriteRegisters(1, 40, 1, values));
    EXPECT_EQ(comms.LastResult().outcome, CCommsManager::Outcome::WrongReply);
  }
  // The failed writes' echoes are owed however long ago they went out: the
  // write's own echo may be one of them, and the unit holding the value says it is done.
  // The trace says what each read-back found.
  QStringList trace;
  comms.Trace().SetSink([&trace](const QString& line) {
    if (line.contains(QStringLiteral("read back"))) trace << line.section(u' ', 1);
  });
  clock.Advance(10 * OwedReplies::kOwedMs);
  link.reply = Frame("01 10 0028 0001");
  link.readReply = Frame("01 03 04 00000006");
  CCommsManager::ValueArray values{5};
  EXPECT_FALSE(comms.WriteRegisters(1, 40, 1, values)) << "the unit holds another value";
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_EQ(trace.back(), "write of 1 from 40 of unit 1 read back: register 40 holds 6, not 5");
  link.readReply = Frame("01 03 04 00000005");
  EXPECT_TRUE(comms.WriteRegisters(1, 40, 1, values));
  EXPECT_EQ(trace.back(), "write of 1 from 40 of unit 1 read back: the values written");
}
