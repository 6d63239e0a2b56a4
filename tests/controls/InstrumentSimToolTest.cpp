// The stand-alone simulated instrument tells the user what to give the program,
// and takes faults while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/InstrumentSim.h"
#include "support/InstrumentSimCommands.h"

namespace {

QByteArray SimToolRequest(int reg) {
  QByteArray frame("\x01\x03", 2);
  frame += static_cast<char>(reg >> 8);
  frame += static_cast<char>(reg & 0xFF);
  frame += QByteArray("\x00\x01", 2);
  return InstrumentSim::WithCrc(frame);
}

QByteArray SimToolReply(int32_t value) {
  QByteArray frame("\x01\x03\x04", 3);
  for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((value >> shift) & 0xFF);
  return InstrumentSim::WithCrc(frame);
}

// instrument-sim in a process of its own, linked into a temporary folder.
class SimToolProcess {
 public:
  explicit SimToolProcess(QStringList args) {
    link_ = QDir(dir_.path()).filePath("com");
    process_.start(QString(VARNEL_TOOLS_DIR) + "/instrument-sim", args << "--link" << link_);
    process_.waitForStarted();
    ReadLines(&QProcess::readAllStandardOutput, 2);  // the device and the hint
  }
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
    process_.waitForBytesWritten();
    return QString::fromLocal8Bit(ReadLines(output, 1)).trimmed();
  }

  // The device as the program opens it.
  int Client() {
    if (client_ < 0) {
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
      if (::poll(&p, 1, 5000) <= 0) break;
      char buf[64];
      const ssize_t n = ::read(client_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }

 private:
  QByteArray ReadLines(QByteArray (QProcess::*output)(), int lines) {
    QByteArray got;
    for (int i = 0; i < 100 && got.count('\n') < lines && process_.state() == QProcess::Running; ++i) {
      process_.waitForReadyRead(50);
      got += (process_.*output)();
    }
    return got;
  }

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
  const QString hint = QString::fromLocal8Bit(out).section('\n', 1, 1);
  EXPECT_TRUE(hint.contains("VARNEL_COMn=" + link)) << hint.toStdString();
  EXPECT_TRUE(hint.contains("slave 2, 5")) << hint.toStdString();
  EXPECT_FALSE(hint.contains("COM1"));
}

TEST(InstrumentSimToolTest, FaultsTypedWhileRunningApplyToTheNextRequestsInTurn) {
  SimToolProcess sim({"--set", "12=77"});
  EXPECT_EQ(sim.Command("exception 4"), "answering the next request with exception 4");
  EXPECT_EQ(sim.Command("drop"), "dropping the next request");
  ASSERT_GE(sim.Client(), 0);
  // Three requests: the first gets the exception, the second nothing, the third its value.
  const QByteArray requests = SimToolRequest(10) + SimToolRequest(11) + SimToolRequest(12);
  ASSERT_EQ(::write(sim.Client(), requests.constData(), static_cast<size_t>(requests.size())), requests.size());
  const QByteArray exception = InstrumentSim::WithCrc(QByteArray("\x01\x83\x04", 3));
  EXPECT_EQ(sim.Receive(14).toHex(), (exception + SimToolReply(77)).toHex());
}

TEST(InstrumentSimToolTest, UnknownCommandIsRefusedWithTheCommandsAndTheInstrumentServesOn) {
  SimToolProcess sim({"--set", "12=5"});
  const QString refusal = sim.Command("unplug", &QProcess::readAllStandardError);
  EXPECT_TRUE(refusal.contains("unknown command \"unplug\"")) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains("silent SECONDS, drop [N], late SECONDS, exception CODE and vanish"));
  ASSERT_GE(sim.Client(), 0);
  const QByteArray request = SimToolRequest(12);
  ASSERT_EQ(::write(sim.Client(), request.constData(), 8), 8);
  EXPECT_EQ(sim.Receive(9).toHex(), SimToolReply(5).toHex());
}

TEST(InstrumentSimToolTest, VanishFromTheControlPipeHangsUpTheLineAndEnds) {
  QTemporaryDir dir;
  const QString control = QDir(dir.path()).filePath("control");
  SimToolProcess sim({"--control", control});
  ASSERT_GE(sim.Client(), 0);
  QFile pipe(control);
  ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
  pipe.write("vanish\n");
  pipe.close();
  ASSERT_TRUE(sim.Process().waitForFinished(5000));
  EXPECT_EQ(sim.Process().exitCode(), 0);
  EXPECT_TRUE(sim.Process().readAllStandardOutput().contains("vanishing"));
  pollfd p{sim.Client(), POLLIN, 0};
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
  EXPECT_TRUE(sim.Respond(SimToolRequest(10)).empty());
  EXPECT_EQ(ApplySimCommand(sim, "silent 0").message, "answering again");
  const std::vector<InstrumentSim::Chunk> late = sim.Respond(SimToolRequest(10));
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0].delayMs, 2500);
  EXPECT_EQ(sim.Respond(SimToolRequest(10))[0].delayMs, 0);
}

TEST(InstrumentSimToolTest, CommandsWithArgumentsOutOfRangeAreRefusedAndChangeNothing) {
  for (const char* line : {"silent", "silent -1", "silent 86401", "silent 1 2", "drop 0", "drop x", "late",
                           "late 0", "late nan", "exception 0", "exception 256", "exception 4.5", "vanish now"}) {
    InstrumentSim sim;
    sim.AddSlave(1);
    const SimCommandOutcome outcome = ApplySimCommand(sim, line);
    EXPECT_FALSE(outcome.accepted) << line;
    EXPECT_FALSE(outcome.vanish) << line;
    EXPECT_TRUE(outcome.message.startsWith("refused: ")) << line;
    const std::vector<InstrumentSim::Chunk> reply = sim.Respond(SimToolRequest(10));
    ASSERT_EQ(reply.size(), 1u) << line;
    EXPECT_EQ(reply[0].delayMs, 0) << line;
    EXPECT_EQ(reply[0].bytes.toHex(), SimToolReply(0).toHex()) << line;
  }
}

}  // namespace
