// The stand-alone simulated instrument tells the user what to give the program,
// and takes faults while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>
#include <tuple>
#include <vector>

#include "device/CDatabase.h"
#include "support/InstrumentSim.h"
#include "support/InstrumentSimCommands.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"
#include "support/UnitMaps.h"

namespace {

// Builds a one-register read from slave 1 with function 3: the register as two big-endian bytes, a
// quantity of 1, then the CRC. Register 12 gives 01 03 00 0C 00 01 plus two CRC bytes, eight bytes
// in all.
QByteArray SimToolRequest(int reg) {
  QByteArray frame("\x01\x03", 2);
  frame += static_cast<char>(reg >> 8);
  frame += static_cast<char>(reg & 0xFF);
  frame += QByteArray("\x00\x01", 2);
  return InstrumentSim::WithCrc(frame);
}

// A read of `quantity` registers from `reg`.
QByteArray SimToolRead(int reg, int quantity) {
  QByteArray frame("\x01\x03", 2);
  // Writes the start register and then the quantity, each as two bytes with the high byte first.
  for (const int word : {reg, quantity}) {
    frame += static_cast<char>(word >> 8);
    frame += static_cast<char>(word & 0xFF);
  }
  return InstrumentSim::WithCrc(frame);
}

// Builds slave 1's normal reply to a one-register read: 01 03, a byte count of 4, the value high
// byte first, then the CRC, nine bytes in all. Byte 6 holds the lowest value byte, which the tests
// read back for small values.
QByteArray SimToolReply(int32_t value) {
  QByteArray frame("\x01\x03\x04", 3);
  for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((value >> shift) & 0xFF);
  return InstrumentSim::WithCrc(frame);
}

// instrument-sim in a process of its own, linked into a temporary folder.
class SimToolProcess {
 public:
  // Adds --link with a path in the temporary folder and waits for the first two output lines, so
  // the link exists before any test opens it.
  explicit SimToolProcess(QStringList args) {
    link_ = QDir(dir_.path()).filePath("com");
    process_.start(QString(VARNEL_TOOLS_DIR) + "/instrument-sim", args << "--link" << link_);
    process_.waitForStarted();
    ReadLines(&QProcess::readAllStandardOutput, 2);  // the device and the hint
  }
  // Closes the test's end of the device first, then ends the process and waits, so the process
  // cannot outlive the temporary folder.
  ~SimToolProcess() {
    if (client_ >= 0) ::close(client_);
    process_.terminate();
    process_.waitForFinished();
  }
  QString Link() const { return link_; }
  QString Dir() const { return dir_.path(); }
  QProcess& Process() { return process_; }

  // A command on standard input, and the line it got on the given output.
  QString Command(const QByteArray& line, QByteArray (QProcess::*output)() = &QProcess::readAllStandardOutput) {
    process_.write(line + '\n');
    // Only the first line to arrive is awaited, and trimmed removes its newline.
    process_.waitForBytesWritten();
    return QString::fromLocal8Bit(ReadLines(output, 1)).trimmed();
  }

  // The device as the program opens it.
  int Client() {
    if (client_ < 0) {
      // O_NOCTTY keeps the device from becoming the test's controlling terminal. Raw mode lets
      // every byte through unchanged, with no echo or line editing.
      client_ = ::open(QFile::encodeName(link_).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios t{};
      if (client_ >= 0 && ::tcgetattr(client_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(client_, TCSANOW, &t);
      }
    }
    return client_;
  }
  // Up to `count` bytes, as long as they keep coming within 5 s.
  QByteArray Receive(int count) {
    QByteArray got;
    while (got.size() < count) {
      pollfd p{Client(), POLLIN, 0};
      // A 5 s silence or a read error ends the loop, so getting fewer than count bytes means the
      // instrument stopped sending.
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[64];
      const ssize_t n = ::read(client_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }

 private:
  // Polls with up to 100 waits of 50 ms, about 5 s in all, and stops once the given number of
  // newlines has arrived or the process ends. It may return more than was asked.
  QByteArray ReadLines(QByteArray (QProcess::*output)(), int lines) {
    QByteArray got;
    for (int i = 0; i < 100 && got.count('\n') < lines && process_.state() == QProcess::Running; ++i) {
      process_.waitForReadyRead(50);
      got += (process_.*output)();
    }
    return got;
  }

  // Members are destroyed in reverse order, so the process object goes before the folder is
  // removed.
  QTemporaryDir dir_;
  QString link_;
  QProcess process_;
  int client_ = -1;
};

TEST(InstrumentSimToolTest, HintNamesTheLinkAndEverySlaveForAnyPort) {
  QTemporaryDir dir;
  const QString link = QDir(dir.path()).filePath("varnel-com3");
  QProcess sim;
  sim.start(QString(VARNEL_TOOLS_DIR) + "/instrument-sim", {"--slave", "2", "--slave", "5", "--link", link});
  ASSERT_TRUE(sim.waitForStarted());
  QByteArray out;
  for (int i = 0; i < 100 && out.count('\n') < 2; ++i) {
    sim.waitForReadyRead(50);
    out += sim.readAllStandardOutput();
  }
  sim.terminate();
  sim.waitForFinished();
  // The hint is the second output line, after the line naming the device.
  const QString hint = QString::fromLocal8Bit(out).section('\n', 1, 1);
  EXPECT_TRUE(hint.contains("VARNEL_COMn=" + link)) << hint.toStdString();
  EXPECT_TRUE(hint.contains("slave 2, 5")) << hint.toStdString();
  // The hint names no particular port, only the COMn form.
  EXPECT_FALSE(hint.contains("COM1"));
}

TEST(InstrumentSimToolTest, FaultsTypedWhileRunningApplyToTheNextRequestsInTurn) {
  SimToolProcess sim({"--set", "12=77"});
  // Faults queue in the order typed, and each one strikes one request.
  EXPECT_EQ(sim.Command("exception 4"), "answering the next request with exception 4");
  EXPECT_EQ(sim.Command("drop"), "dropping the next request");
  ASSERT_GE(sim.Client(), 0);
  // Three requests: the first gets the exception, the second nothing, the third its value.
  const QByteArray requests = SimToolRequest(10) + SimToolRequest(11) + SimToolRequest(12);
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  const QByteArray exception = InstrumentSim::WithCrc(QByteArray("\x01\x83\x04", 3));
  // Fourteen bytes arrive: the five-byte exception frame for register 10, whose function code
  // carries the high bit, nothing for 11, and the nine-byte reply with 77 for 12.
  EXPECT_EQ(sim.Receive(14).toHex(), (exception + SimToolReply(77)).toHex());
}

TEST(InstrumentSimToolTest, UnknownCommandIsRefusedWithTheCommandsAndTheInstrumentServesOn) {
  SimToolProcess sim({"--set", "12=5"});
  // The refusal comes on standard error, so that stream is the one read.
  const QString refusal = sim.Command("unplug", &QProcess::readAllStandardError);
  EXPECT_TRUE(refusal.contains("unknown command \"unplug\"")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains("silent SECONDS, drop [N], late SECONDS [REGISTER], lose REGISTER, damage REGISTER, "
                              "mute REGISTER, exception CODE, "
                              "slow SECONDS, "
                              "gateway MIN-MAX[,SEED] and vanish"));
  ASSERT_GE(sim.Client(), 0);
  const QByteArray request = SimToolRequest(12);
  ASSERT_EQ(::write(sim.Client(), request.constData(), 8), 8);
  // Despite the refused command, register 12 is still answered with the value it was set to.
  EXPECT_EQ(sim.Receive(9).toHex(), SimToolReply(5).toHex());
}

TEST(InstrumentSimToolTest, VanishFromTheControlPipeHangsUpTheLineAndEnds) {
  QTemporaryDir dir;
  const QString control = QDir(dir.path()).filePath("control");
  SimToolProcess sim({"--control", control});
  ASSERT_GE(sim.Client(), 0);
  QFile pipe(control);
  ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
  // Commands can come through the control pipe as well as through standard input.
  pipe.write("vanish\n");
  pipe.close();
  ASSERT_TRUE(sim.Process().waitForFinished(5000));
  EXPECT_EQ(sim.Process().exitCode(), 0);
  EXPECT_TRUE(sim.Process().readAllStandardOutput().contains("vanishing"));
  pollfd p{sim.Client(), POLLIN, 0};
  // A hang-up on the client's end shows that the instrument closed its side of the line. It also
  // removes both the link and the pipe before exiting.
  ASSERT_EQ(::poll(&p, 1, 0), 1);
  EXPECT_TRUE(p.revents & POLLHUP);
  EXPECT_FALSE(QFile::exists(sim.Link()));
  EXPECT_FALSE(QFile::exists(control));
}

TEST(InstrumentSimToolTest, SilenceAnswersNothingAndLeavesTheQueuedFaultsForAfterIt) {
  InstrumentSim sim;
  sim.AddSlave(1);
  EXPECT_EQ(ApplySimCommand(sim, "silent 30").message, "silent for 30 s");
  EXPECT_EQ(ApplySimCommand(sim, "late 2.5").message, "answering the next request 2.5 s late");
  // While the instrument is silent, the request gets no reply, and the queued late fault is not
  // spent on it.
  EXPECT_TRUE(sim.Respond(SimToolRequest(10)).empty());
  EXPECT_EQ(ApplySimCommand(sim, "silent 0").message, "answering again");
  const std::vector<InstrumentSim::Chunk> late = sim.Respond(SimToolRequest(10));
  ASSERT_EQ(late.size(), 1u);
  // Once the silence ends, the late fault applies to the next request, 2.5 s as 2500 ms, and only
  // to that request.
  EXPECT_EQ(late[0].delayMs, 2500);
  EXPECT_EQ(sim.Respond(SimToolRequest(10))[0].delayMs, 0);
}

TEST(InstrumentSimToolTest, CommandsWithArgumentsOutOfRangeAreRefusedAndChangeNothing) {
  // Each line either lacks an argument, carries an extra one, or has one the command refuses, such
  // as the reversed gateway range 200-20 or exception 0.
  for (const char* line : {"silent", "silent -1", "silent 86401", "silent 1 2", "drop 0", "drop x", "late",
                           "late 0", "late nan", "late 1 512", "late 1 -1", "late 1 x", "late 0 10", "late 1 10 11",
                           "lose", "lose 512", "lose -1", "lose x", "lose 10 11", "damage", "damage 512",
                           "damage x", "damage 10 11", "mute", "mute 512", "mute 10 loud", "mute 10 off 11",
                           "exception 0", "exception 256", "exception 4.5", "vanish now", "slow", "slow -1",
                           "slow x", "slow 1 2", "gateway", "gateway 20", "gateway 200-20", "gateway 20-",
                           "gateway -5", "gateway 0-0", "gateway 1-60001", "gateway 1-2,x", "gateway 1-2,3,4",
                           "gateway 1-2 3"}) {
    // A fresh instrument is built for each line, so a command accepted by mistake cannot affect
    // the next case.
    InstrumentSim sim;
    sim.AddSlave(1);
    const SimCommandOutcome outcome = ApplySimCommand(sim, line);
    EXPECT_FALSE(outcome.accepted) << line;
    EXPECT_FALSE(outcome.vanish) << line;
    EXPECT_TRUE(outcome.message.startsWith("refused: ")) << line;
    // This shows that nothing changed: register 10 is answered at once with its unset value, 0.
    const std::vector<InstrumentSim::Chunk> reply = sim.Respond(SimToolRequest(10));
    ASSERT_EQ(reply.size(), 1u) << line;
    EXPECT_EQ(reply[0].delayMs, 0) << line;
    EXPECT_EQ(reply[0].bytes.toHex(), SimToolReply(0).toHex()) << line;
  }
}

}  // namespace

namespace {

TEST(InstrumentSimToolTest, ALateReplyForARegisterWaitsForARequestThatReadsItAndHoldsNoOther) {
  for (const bool registers32 : {true, false}) {
    SCOPED_TRACE(registers32 ? "32-bit" : "16-bit");
    InstrumentSim sim;
    sim.AddSlave(1, registers32);
    EXPECT_EQ(ApplySimCommand(sim, "late 2.5 140").message,
              "answering the next request for register 140 2.5 s late, the others at once");
    // 136 to 139 (16-bit: two words a register) leave 140 out; 138 to 141 hold it.
    const int quantity = registers32 ? 4 : 8;
    // Reads that do not cover register 140 pass untouched and are not set aside.
    for (const int start : {136, 141}) {
      const std::vector<InstrumentSim::Chunk> other = sim.Respond(SimToolRead(start, quantity));
      ASSERT_EQ(other.size(), 1u);
      EXPECT_EQ(other[0].delayMs, 0) << start;
      EXPECT_FALSE(other[0].aside) << start;
    }
    // The first read that covers 140 is the one held back, and aside marks that the unit answers
    // other requests in the meantime.
    const std::vector<InstrumentSim::Chunk> late = sim.Respond(SimToolRead(138, quantity));
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].delayMs, 2500);
    EXPECT_TRUE(late[0].aside);
    // Used up by the first: the retry is answered at once.
    const std::vector<InstrumentSim::Chunk> retry = sim.Respond(SimToolRead(138, quantity));
    ASSERT_EQ(retry.size(), 1u);
    EXPECT_EQ(retry[0].delayMs, 0);
    EXPECT_FALSE(retry[0].aside);
  }
}

TEST(InstrumentSimToolTest, ALateReplyForARegisterWaitsForARequestThatGetsAReply) {
  InstrumentSim sim;
  sim.AddSlave(1);
  ApplySimCommand(sim, "drop");
  ApplySimCommand(sim, "late 1 12");
  // The dropped request uses up the drop. The late fault waits for a request that does get
  // answered, here the second read of 12.
  EXPECT_TRUE(sim.Respond(SimToolRequest(12)).empty());
  const std::vector<InstrumentSim::Chunk> late = sim.Respond(SimToolRequest(12));
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].delayMs, 1000);
  EXPECT_TRUE(late[0].aside);
}

// A lost request, and a damaged reply, wait for a read that includes their
// register, on either register size, and only that read goes unanswered or
// comes damaged: one byte off, its length and the retry's reply whole.
TEST(InstrumentSimToolTest, ALostOrDamagedReadForARegisterWaitsForARequestThatReadsItAndStrikesNoOther) {
  struct Row {
    const char* command;
    const char* acknowledgement;
    bool lost;
  };
  const Row rows[] = {
      {"lose 140", "losing the next request for register 140, answering the others", true},
      {"damage 140", "damaging a byte of the next reply for register 140", false},
  };
  for (const Row& row : rows) {
    for (const bool registers32 : {true, false}) {
      SCOPED_TRACE(std::string(row.command) + (registers32 ? ", 32-bit" : ", 16-bit"));
      InstrumentSim sim;
      sim.AddSlave(1, registers32);
      // An unfaulted twin supplies the reply that the struck read would have had.
      InstrumentSim clean;
      clean.AddSlave(1, registers32);
      std::vector<int> observed;
      // The observer records the register each time a request is lost or a reply is damaged, so it
      // must stay empty until 140 is read.
      const auto observe = [&observed](int reg) { observed.push_back(reg); };
      if (row.lost)
        sim.SetLostRequestObserver(observe);
      else
        sim.SetDamagedReplyObserver(observe);
      EXPECT_EQ(ApplySimCommand(sim, row.command).message, row.acknowledgement);
      // 136 to 139 (16-bit: two words a register) leave 140 out; 138 to 141 hold it.
      const int quantity = registers32 ? 4 : 8;
      for (const int start : {136, 141}) EXPECT_EQ(sim.Respond(SimToolRead(start, quantity)).size(), 1u) << start;
      EXPECT_TRUE(observed.empty());
      const QByteArray whole = clean.Respond(SimToolRead(138, quantity)).at(0).bytes;
      const std::vector<InstrumentSim::Chunk> struck = sim.Respond(SimToolRead(138, quantity));
      EXPECT_EQ(observed, std::vector<int>{140});
      if (row.lost) {
        EXPECT_TRUE(struck.empty());
      } else {
        ASSERT_EQ(struck.size(), 1u);
        ASSERT_EQ(struck[0].bytes.size(), whole.size());
        int differing = 0;
        // Counts the differing bytes, which must be exactly one, with the length kept.
        for (qsizetype i = 0; i < whole.size(); ++i) differing += struck[0].bytes[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differing, 1);
      }
      // Used up by the first: the retry is answered whole.
      const std::vector<InstrumentSim::Chunk> retry = sim.Respond(SimToolRead(138, quantity));
      ASSERT_EQ(retry.size(), 1u);
      EXPECT_EQ(retry[0].bytes.toHex(), whole.toHex());
      // Four requests are heard, the lost one included: the two misses, the struck read and its
      // retry.
      EXPECT_EQ(sim.RequestCount(), 4);
    }
  }
}

// Run as a process, the instrument says when it lost the request.
TEST(InstrumentSimToolTest, ALostRequestIsNotedWhenHeard) {
  SimToolProcess sim({"--set", "12=77"});
  EXPECT_EQ(sim.Command("lose 12"), "losing the next request for register 12, answering the others");
  ASSERT_GE(sim.Client(), 0);
  const QByteArray requests = SimToolRequest(11) + SimToolRequest(12) + SimToolRequest(12);
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  // Eighteen bytes means two replies: 0 for register 11 and 77 for the second read of 12, because
  // the first read of 12 is lost.
  EXPECT_EQ(sim.Receive(18).toHex(), (SimToolReply(0) + SimToolReply(77)).toHex());
  QByteArray out = sim.Process().readAllStandardOutput();
  // The notice may come after the replies, so output is gathered for up to about 2 s, until a full
  // line arrives.
  for (int i = 0; i < 40 && !out.contains('\n'); ++i) {
    sim.Process().waitForReadyRead(50);
    out += sim.Process().readAllStandardOutput();
  }
  EXPECT_EQ(QString::fromLocal8Bit(out).trimmed(), "lost the request for register 12");
}

// On a paced line the late reply goes out between the replies to the
// requests heard after it, each frame whole, and the instrument says when.
TEST(InstrumentSimToolTest, ALateReplyOnAPacedLineComesBetweenWholeFramesOfTheOthers) {
  SimToolProcess sim({"--paced", "--set", "10=10", "--set", "11=11", "--set", "12=12", "--set", "13=13"});
  // Due while the reply to 12 goes out (each transaction some 23 ms at 9600 baud).
  EXPECT_EQ(sim.Command("late 0.03 10"), "answering the next request for register 10 0.03 s late, the others at once");
  ASSERT_GE(sim.Client(), 0);
  const QByteArray requests = SimToolRequest(10) + SimToolRequest(11) + SimToolRequest(12) + SimToolRequest(13);
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  const QByteArray got = sim.Receive(36);
  ASSERT_EQ(got.size(), 36);
  QList<int32_t> order;
  // Reads four nine-byte frames. Byte 6 is the value, since all the values here are under 256.
  for (int at = 0; at < got.size(); at += 9) {
    const QByteArray frame = got.mid(at, 9);
    const int32_t value = static_cast<uint8_t>(frame[6]);
    EXPECT_EQ(frame.toHex(), SimToolReply(value).toHex()) << "frame " << at / 9;
    order << value;
  }
  EXPECT_EQ(order.count(10), 1);
  // The late reply for 10 is not first, because it was held back, and not last, because it fell
  // due before the others ended.
  EXPECT_NE(order.indexOf(10), 0);
  EXPECT_NE(order.indexOf(10), 3);
  QList<int32_t> others = order;
  others.removeAll(10);
  EXPECT_EQ(others, (QList<int32_t>{11, 12, 13}));
  QByteArray out;
  for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
    sim.Process().waitForReadyRead(50);
    out += sim.Process().readAllStandardOutput();
  }
  EXPECT_EQ(QString::fromLocal8Bit(out).trimmed(), "answered the request for register 10 0.03 s late");
}

TEST(InstrumentSimToolTest, ASlowUnitAnswersEveryRequestLateOnTopOfTheFaultsUntilToldOtherwise) {
  InstrumentSim sim;
  sim.AddSlave(1);
  EXPECT_EQ(ApplySimCommand(sim, "slow 1.2").message, "answering every request 1.2 s late, in the order heard");
  EXPECT_EQ(ApplySimCommand(sim, "late 2.5").message, "answering the next request 2.5 s late");
  EXPECT_TRUE(ApplySimCommand(sim, "late 1 11").accepted);
  // register, lateness, whether the unit answers others meanwhile
  const std::tuple<int, int, bool> replies[] = {{10, 3700, false}, {11, 2200, true}, {10, 1200, false}, {11, 1200, false}};
  for (const auto& [reg, expectedMs, aside] : replies) {
    const std::vector<InstrumentSim::Chunk> reply = sim.Respond(SimToolRequest(reg));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].delayMs, expectedMs) << reg;
    EXPECT_EQ(reply[0].aside, aside) << reg;
  }
  EXPECT_EQ(ApplySimCommand(sim, "slow 0").message, "answering every request on time");
  EXPECT_EQ(sim.Respond(SimToolRequest(10))[0].delayMs, 0);
  EXPECT_EQ(ApplySimCommand(sim, "gateway 20-200,7").message,
            "behind a gateway: each frame 20 to 200 ms late each way, in order (seed 7)");
  // Without a seed, the gateway uses seed 1.
  EXPECT_EQ(ApplySimCommand(sim, "gateway 5-15").message,
            "behind a gateway: each frame 5 to 15 ms late each way, in order (seed 1)");
  // gateway 0 turns the gateway off.
  EXPECT_EQ(ApplySimCommand(sim, "gateway 0").message, "no gateway: straight on the line");
}

// A muted register: every request that reads it goes unanswered, or is
// answered from another address, until it is unmuted; the others are answered.
TEST(InstrumentSimToolTest, AMutedRegisterIsNeverAnsweredUntilUnmuted) {
  InstrumentSim sim;
  sim.AddSlave(1);
  EXPECT_EQ(ApplySimCommand(sim, "mute 10").message, "answering no request for register 10, the others as ever");
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(sim.Respond(SimToolRequest(10)).empty());
  EXPECT_EQ(sim.Respond(SimToolRequest(11)).size(), 1u);
  EXPECT_EQ(ApplySimCommand(sim, "mute 10 other").message, "answering each request for register 10 from another address");
  const std::vector<InstrumentSim::Chunk> other = sim.Respond(SimToolRequest(10));
  ASSERT_EQ(other.size(), 1u);
  // In the other mode the request is still answered, but the first byte, the slave address, is not
  // 01.
  EXPECT_NE(other[0].bytes[0], '\x01');
  EXPECT_EQ(ApplySimCommand(sim, "mute 10 off").message, "answering the requests for register 10 again");
  const std::vector<InstrumentSim::Chunk> again = sim.Respond(SimToolRequest(10));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].bytes.toHex(), SimToolReply(0).toHex());
}

// The replies' values, in the order they came, each frame checked whole.
QList<int32_t> ReplyValues(const QByteArray& got) {
  QList<int32_t> values;
  // Reads only whole nine-byte frames and ignores a short tail, so missing bytes show as a shorter
  // list.
  for (int at = 0; at + 9 <= got.size(); at += 9) {
    const QByteArray frame = got.mid(at, 9);
    const int32_t value = static_cast<uint8_t>(frame[6]);
    EXPECT_EQ(frame.toHex(), SimToolReply(value).toHex()) << "frame " << at / 9;
    values << value;
  }
  return values;
}

// The unit hears the requests while it works on the first, whose reply a
// queued fault makes later still: the replies keep the order heard.
TEST(InstrumentSimToolTest, ASlowUnitFromTheStartAnswersInTheOrderHeard) {
  SimToolProcess sim({"--paced", "--slow", "0.03", "--set", "10=10", "--set", "11=11", "--set", "12=12"});
  EXPECT_EQ(sim.Command("late 0.06"), "answering the next request 0.06 s late");
  ASSERT_GE(sim.Client(), 0);
  const QByteArray requests = SimToolRequest(10) + SimToolRequest(11) + SimToolRequest(12);
  QElapsedTimer sent;
  sent.start();
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  const QByteArray got = sim.Receive(27);
  // The replies cannot all be in before slow 0.03 s plus late 0.06 s, 90 ms, have passed, because
  // the others keep their place behind the first.
  EXPECT_GE(sent.elapsed(), 90);
  EXPECT_EQ(ReplyValues(got), (QList<int32_t>{10, 11, 12}));
}

// Paced, the frames leave the unit some 23 ms apart, while the gateway's
// delays differ by up to 100 ms each way: without the order kept they would
// overtake.
TEST(InstrumentSimToolTest, BehindAGatewayFromTheStartEveryFrameComesLateAndInOrder) {
  SimToolProcess sim({"--paced", "--gateway", "20-120,1", "--set", "10=10", "--set", "11=11", "--set", "12=12",
                      "--set", "13=13", "--set", "14=14", "--set", "15=15"});
  ASSERT_GE(sim.Client(), 0);
  QByteArray requests;
  for (int reg = 10; reg <= 15; ++reg) requests += SimToolRequest(reg);
  QElapsedTimer sent;
  sent.start();
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  // Receives one byte first to time the earliest arrival, then the rest of the six nine-byte
  // frames, 54 bytes in all.
  QByteArray got = sim.Receive(1);
  EXPECT_GE(sent.elapsed(), 40) << "20 ms each way at the least";
  got += sim.Receive(54 - static_cast<int>(got.size()));
  EXPECT_EQ(ReplyValues(got), (QList<int32_t>{10, 11, 12, 13, 14, 15}));
}

TEST(InstrumentSimToolTest, AFaultInAnOptionIsRefusedBeforeServing) {
  for (const QStringList& args : {QStringList{"--slow", "-1"}, QStringList{"--gateway", "200-20"}}) {
    QProcess sim;
    sim.start(QString(VARNEL_TOOLS_DIR) + "/instrument-sim", args);
    ASSERT_TRUE(sim.waitForFinished(5000));
    // Each option fault gives exit code 2 and a refusal on standard error, before any link is
    // served.
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(sim.readAllStandardError().contains("refused")) << args.join(' ').toStdString();
  }
}

TEST(InstrumentSimToolTest, DistinctValuesDifferInTheirImagesAndInTwoSignificantDigits) {
  QSet<int32_t> images;
  QSet<QString> cells;
  for (int reg = 0; reg < InstrumentSim::kRegisters; ++reg) {
    const int32_t image = InstrumentSim::DistinctValue(reg);
    // Each distinct value is read as the bits of a float.
    float value = 0;
    std::memcpy(&value, &image, sizeof value);
    images.insert(image);
    // Printed in E form with one decimal, that is two significant digits, every register must
    // still give a different text.
    cells.insert(QString::number(value, 'E', 1));
  }
  EXPECT_EQ(images.size(), InstrumentSim::kRegisters);
  EXPECT_EQ(cells.size(), InstrumentSim::kRegisters);
  InstrumentSim sim;
  sim.AddSlave(1, true, true);
  sim.FillDistinct(1);
  // After filling, the byte-order register is -1, and register 140 holds its distinct value.
  EXPECT_EQ(sim.Register(1, InstrumentSim::kByteOrderRegister), -1);
  EXPECT_EQ(sim.Register(1, 140), InstrumentSim::DistinctValue(140));
}

class InstrumentSimGapsTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // Every test here needs the shipped database to build each unit type's map.
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
  }
};

// With --gaps a unit answers every value a unit of its type and version has
// by the database (a text over all its registers) and its identity
// registers, and exception 02 for any other register.
TEST_F(InstrumentSimGapsTest, AUnitWithGapsAnswersExactlyTheValuesItsTypeAndVersionHave) {
  for (const int32_t type : kEveryUnitType) {
    SCOPED_TRACE(type);
    SimToolProcess sim({"--unit", QString::number(type), "--version", "V1.08", "--gaps"});
    ASSERT_GE(sim.Client(), 0);
    const UnitMap map = DatabaseMapOf(type, 108);
    // The expected answers are every register the database map covers for this type at version
    // 108, plus the identity registers, plus the unit-type and fallback-marker registers except on
    // a legacy unit.
    std::vector<bool> expected = RegistersAnswered(map);
    for (const int reg : InstrumentSim::kIdentityRegisters) expected[static_cast<size_t>(reg)] = true;
    for (const int reg : {InstrumentSim::kUnitTypeRegister, InstrumentSim::kFallbackMarkerRegister})
      expected[static_cast<size_t>(reg)] = type != kUnitLegacy;
    // Each value the map has read whole, each other register alone.
    QByteArray requests;
    std::vector<std::pair<int, int>> reads;
    qsizetype replyBytes = 0;
    for (int reg = 0; reg < InstrumentSim::kRegisters; ++reg) {
      const auto at = static_cast<size_t>(reg);
      // A mapped register is read across its whole value, and any other register is read alone.
      const int span = map.registers[at] ? CDatabase::RegistersPerValue(map.dataTypes[at]) : 1;
      requests += SimToolRead(reg, span);
      reads.emplace_back(reg, span);
      // An answer is three header bytes, four bytes per register and two CRC bytes. An exception
      // is five bytes.
      replyBytes += expected[static_cast<size_t>(reg)] ? 5 + 4 * span : 5;
    }
    ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
    const QByteArray replies = sim.Receive(static_cast<int>(replyBytes));
    qsizetype at = 0;
    for (const auto& [reg, span] : reads) {
      // Stops if the replies ran short, so the index never reads past the end.
      if (at + 3 > replies.size()) break;
      // Byte 1 is the function code: 3 for an answer, otherwise the exception form checked next.
      const bool answered = replies[at + 1] == 3;
      EXPECT_EQ(answered, expected[static_cast<size_t>(reg)]) << reg;
      if (!answered) {
        // An exception carries 83 and code 02.
        EXPECT_EQ(replies.mid(at, 3).toHex(), "018302") << reg;
      }
      at += answered ? 5 + 4 * span : 5;
    }
    // Checks that every reply was consumed exactly, since any extra or missing reply would shift
    // this total.
    EXPECT_EQ(at, replyBytes);
  }
}

}  // namespace
