// End to end on a real pseudo-terminal: full dumps made with the dump window
// through the program's own serial-port control and the system clock, from
// instrument-sim --paced in a process of its own, a unit whose registers hold
// distinct values. Every dump holds the unit's values (those of a dump of the
// same unit on a clean line) or names what it could not read.
//  - WireDumpTest: the first reply to one register's request, or to two
//    registers' in one dump, comes seconds late while the unit answers the
//    requests after it at once.
//  - WireLostRequestDumpTest: one request of the dump is lost on the line
//    (no reply ever comes to it) while the unit answers the others.
//  - WireLineDumpTest: with the main window up, its once-a-second check of
//    the unit's status running: behind a network gateway's latency (20 to
//    200 ms, and 50 to 300 ms for 16-bit words) with one first reply seconds
//    late; a unit whose every reply is late, from before
//    Connect or from while the main window polls (these name nothing).
//
// These wait real time, some 10 s to 6 min a dump: ctest runs them apart from
// the suite's shards, as shards of their own (label "wire"; docs/testing.md).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/BackgroundChecks.h"
#include "app/FrmVNLmain.h"
#include "base/Codes.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "registertools/DumpFiles.h"
#include "registertools/DumpJudge.h"
#include "registertools/FrmDumpLoad.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

constexpr int32_t kWireUnit = kUnitVS31Quellmont;

// The unit: distinct values everywhere but where the configuration summary
// branches: matrix referral (49) at the fourth temperature (27), the
// quadratic special function (6), the referred viscosity from the line
// dynamic viscosity (403). The unit has one analogue output: 140 and 141 are
// its 4 mA and 20 mA values.
QStringList WireUnitArgs(bool registers32) {
  QStringList args{"--unit",  QString::number(kWireUnit), "--version", "V1.08", "--distinct", "--set", "49=2",
                   "--set",   "27=4",  "--set",  "6=6",  "--set",     "403=289"};
  if (!registers32) args << "--16bit";
  return args;
}

// instrument-sim in a process of its own, on a pseudo-terminal linked into a
// temporary folder; commands on its standard input.
class WireInstrument {
 public:
  explicit WireInstrument(QStringList args) {
    link_ = QDir(dir_.path()).filePath("com");
    process_.start(QString(VARNEL_TOOLS_DIR) + "/instrument-sim", args << "--link" << link_);
    process_.waitForStarted();
    ready_ = Await(2, 10000);  // the device and the hint
    output_.clear();
  }
  ~WireInstrument() {
    process_.terminate();
    process_.waitForFinished();
  }
  bool Ready() const { return ready_; }
  QString Path() const { return link_; }
  // A command, and its acknowledgement.
  QString Command(const QString& line) {
    process_.write(line.toLocal8Bit() + '\n');
    process_.waitForBytesWritten();
    const qsizetype from = output_.size();
    Await(output_.count('\n') + 1, 5000);
    return QString::fromLocal8Bit(output_.mid(from)).trimmed();
  }
  // Whether `text` was printed `count` times within `ms`.
  bool Printed(const QByteArray& text, int count, int ms) {
    for (int waited = 0; output_.count(text) < count && waited < ms; waited += 50) Await(0, 50);
    return output_.count(text) >= count;
  }

 private:
  bool Await(qsizetype lines, int ms) {
    for (int waited = 0; output_.count('\n') < lines || lines == 0; waited += 50) {
      if (waited >= ms || process_.state() != QProcess::Running) break;
      process_.waitForReadyRead(50);
      output_ += process_.readAllStandardOutput();
      if (lines == 0) break;
    }
    output_ += process_.readAllStandardOutput();
    return output_.count('\n') >= lines;
  }

  QTemporaryDir dir_;
  QString link_;
  QProcess process_;
  QByteArray output_;
  bool ready_ = false;
};

class WireDumpFixture : public IsolatedTest, protected DumpFiles {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
    gTextManager().Init();
  }
  void TearDown() override {
    gCommsManager().ClosePort();
    qunsetenv("VARNEL_COM1");
    qunsetenv("VARNEL_COM2");
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  // Opens COMn on the device and connects to slave 1 as the connection window does.
  static bool Connect(int16_t port, const QString& device) {
    qputenv(QStringLiteral("VARNEL_COM%1").arg(port).toLatin1(), device.toLocal8Bit());
    CCommsManager& comms = gCommsManager();
    comms.ClosePort();
    if (!comms.OpenPort(port)) return false;
    gConnectedUnit().ClearResponders();
    gConnectedUnit().AddResponder(QStringLiteral("1"));
    ConnectToSelectedSlave();
    return gConnectedUnit().Identified() && gConnectedUnit().UnitType() == kWireUnit;
  }

  // The dump window's Dump button with full output in tab-separated cells.
  QList<QByteArray> Dump(const QString& name) {
    const QString file = QDir(ProgramDir()).filePath(name);
    FrmDumpLoad& window = Window<FrmDumpLoad>();
    window.BtnFullOutput->setChecked(true);
    window.TxtFilename->setText(file);
    window.BtnDump_Click();
    return Lines(Read(file));
  }

  // The unit's dump on a clean line that answers at once, once a process.
  QList<QByteArray> Reference(bool registers32) {
    static std::map<bool, QList<QByteArray>> made;
    if (const auto it = made.find(registers32); it != made.end()) return it->second;
    WireInstrument unit(WireUnitArgs(registers32));
    if (!unit.Ready() || !Connect(2, unit.Path())) return {};
    QList<QByteArray> lines = Dump(QStringLiteral("reference.txt"));
    gCommsManager().ClosePort();
    made[registers32] = lines;
    return lines;
  }

  // The dump judged against the reference; what it names as not read is
  // recorded and returned.
  QStringList Judge(const QList<QByteArray>& reference, QList<QByteArray> dump) {
    // The heading names the day of each dump, which may have turned since the reference.
    if (!dump.isEmpty() && dump[0].contains("Date: ")) dump[0] = reference[0];
    const DumpVerdict verdict = JudgeDump(reference, dump);
    EXPECT_TRUE(verdict.faults.isEmpty()) << verdict.faults.size() << " faults, the first:\n"
                                          << verdict.faults.mid(0, 12).join('\n').toStdString();
    QStringList unread;
    for (const int reg : verdict.rawUnread) unread << QString::number(reg);
    for (const int reg : verdict.summaryUnread) unread << QStringLiteral("summary %1").arg(reg);
    RecordProperty("not_read", unread.join(", ").toStdString());
    return unread;
  }

  // How long the dump took, in the test's record and its output: a dump that
  // waits for nothing it need not is seen here, and measured in bench/.
  void ReportDumpTime(qint64 ms) {
    RecordProperty("dump_s", std::to_string(ms / 1000.0));
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::cout << "[ dump time ] " << test->test_suite_name() << "." << test->name() << ": " << ms / 1000.0 << " s"
              << std::endl;
  }

  ScriptedDialogs dialogs;
};

struct WireLate {
  const char* name;
  std::vector<int> registers;  // whose first request is answered late
};

void PrintTo(const WireLate& late, std::ostream* os) { *os << late.name; }

// 32-bit registers or 16-bit words, the late registers, how late in ms.
using WireCase = std::tuple<bool, WireLate, int>;

class WireDumpTest : public WireDumpFixture, public ::testing::WithParamInterface<WireCase> {};

TEST_P(WireDumpTest, EveryLineIsTheUnitsOwnOrNamedAsNotRead) {
  const auto& [registers32, late, lateMs] = GetParam();
  const QList<QByteArray> reference = Reference(registers32);
  ASSERT_FALSE(reference.isEmpty()) << "no dump of the unit on a clean line";
  ASSERT_TRUE(reference.contains(QByteArray(kRegisterDumpTrailer)));
  for (const int reg : late.registers)
    ASSERT_TRUE(std::ranges::any_of(reference, [reg](const QByteArray& line) {
      return line.startsWith(QByteArray::number(reg) + " - ");
    })) << "the unit has register " << reg;

  WireInstrument unit(WireUnitArgs(registers32) << "--paced");
  ASSERT_TRUE(unit.Ready());
  ASSERT_TRUE(Connect(1, unit.Path()));
  const QString seconds = QString::number(lateMs / 1000.0);
  for (const int reg : late.registers)
    ASSERT_EQ(unit.Command(QStringLiteral("late %1 %2").arg(seconds).arg(reg)),
              QStringLiteral("answering the next request for register %1 %2 s late, the others at once")
                  .arg(reg)
                  .arg(seconds));
  const QList<QByteArray> dump = Dump(QStringLiteral("dump.txt"));
  // Each late reply did go on the line.
  EXPECT_TRUE(unit.Printed("answered the request for register", static_cast<int>(late.registers.size()), lateMs + 2000));
  Judge(reference, dump);
}

// An ordinary register, one the configuration summary branches on, and two
// in one dump (the 20 mA value and a protected K factor ahead of the branch).
const WireLate kWireLate[] = {
    {"Ordinary140", {140}},
    {"SummarySteering27", {27}},
    {"Two141And193", {141, 193}},
};

std::string WireCaseName(const ::testing::TestParamInfo<WireCase>& info) {
  const auto& [registers32, late, ms] = info.param;
  return std::string(registers32 ? "Registers32_" : "Words16_") + late.name + "_" + std::to_string(ms) + "ms";
}

INSTANTIATE_TEST_SUITE_P(Wire, WireDumpTest,
                         ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kWireLate),
                                            ::testing::Values(2000, 2500, 3000, 3500, 4000, 5000)),
                         WireCaseName);

// 32-bit registers or 16-bit words, the register whose first request is lost.
using WireLost = std::tuple<bool, int>;

class WireLostRequestDumpTest : public WireDumpFixture, public ::testing::WithParamInterface<WireLost> {};

TEST_P(WireLostRequestDumpTest, EveryLineIsTheUnitsOwnOrNamedAsNotRead) {
  const auto& [registers32, lostRegister] = GetParam();
  const QList<QByteArray> reference = Reference(registers32);
  ASSERT_FALSE(reference.isEmpty()) << "no dump of the unit on a clean line";

  WireInstrument unit(WireUnitArgs(registers32) << "--paced");
  ASSERT_TRUE(unit.Ready());
  ASSERT_TRUE(Connect(1, unit.Path()));
  ASSERT_EQ(unit.Command(QStringLiteral("lose %1").arg(lostRegister)),
            QStringLiteral("losing the next request for register %1, answering the others").arg(lostRegister));
  QElapsedTimer took;
  took.start();
  const QList<QByteArray> dump = Dump(QStringLiteral("dump.txt"));
  ReportDumpTime(took.elapsed());
  // The request was lost during the dump.
  EXPECT_TRUE(unit.Printed("lost the request for register", 1, 2000));
  Judge(reference, dump);
}

std::string WireLostName(const ::testing::TestParamInfo<WireLost>& info) {
  const auto& [registers32, reg] = info.param;
  return std::string(registers32 ? "Registers32_" : "Words16_") + "Lost" + std::to_string(reg);
}

// An ordinary register, and one the configuration summary branches on.
INSTANTIATE_TEST_SUITE_P(Wire, WireLostRequestDumpTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(140, 27)), WireLostName);

// The line between the program and the unit, with the main window up.
struct WireLine {
  const char* name;
  const char* fromStart;  // instrument-sim's options
  // A command given once connected, while the main window polls; nullptr: none.
  const char* whilePolling;
  int lateRegister;  // whose first request is answered late; -1: none
  const char* lateSeconds;
  // Every reply comes: the dump names no register as not read. The main
  // window's check has just run when the dump starts, its reply owed.
  bool slowUnit;
  bool words16Only;  // left out on 32-bit registers
};

void PrintTo(const WireLine& line, std::ostream* os) { *os << line.name; }

class WireLineDumpTest : public WireDumpFixture, public ::testing::WithParamInterface<std::tuple<bool, WireLine>> {
 protected:
  // The event loop runs, and with it the main window's timers.
  static void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
};

TEST_P(WireLineDumpTest, EveryLineIsTheUnitsOwnOrNamedAsNotRead) {
  const auto& [registers32, line] = GetParam();
  const QList<QByteArray> reference = Reference(registers32);
  ASSERT_FALSE(reference.isEmpty()) << "no dump of the unit on a clean line";

  WireInstrument unit(WireUnitArgs(registers32) << "--paced"
                                                << QString::fromLatin1(line.fromStart).split(' ', Qt::SkipEmptyParts));
  ASSERT_TRUE(unit.Ready());
  QElapsedTimer took;
  took.start();
  // Its once-a-second check reads the connected unit's status (one attempt).
  Window<FrmVNLmain>();
  ASSERT_TRUE(Connect(1, unit.Path()));
  const qint64 connectedMs = took.elapsed();
  Wait(3000);
  if (line.whilePolling) {
    ASSERT_TRUE(unit.Command(QString::fromLatin1(line.whilePolling)).startsWith("answering every request"));
    Wait(3500);
  }
  if (line.lateRegister >= 0) {
    ASSERT_TRUE(unit.Command(QStringLiteral("late %1 %2").arg(QString::fromLatin1(line.lateSeconds)).arg(line.lateRegister))
                    .startsWith("answering the next request for register"));
  }
  if (line.slowUnit) {
    // The check's one attempt outlasts its reply wait: its reply comes once the dump has begun.
    const CCommsManager::Background check(gCommsManager());
    CheckForkStartupWarning();
  }
  const qint64 dumpFromMs = took.elapsed();
  const QList<QByteArray> dump = Dump(QStringLiteral("dump.txt"));
  RecordProperty("connect_s", std::to_string(connectedMs / 1000.0));
  ReportDumpTime(took.elapsed() - dumpFromMs);
  if (line.lateRegister >= 0) {
    EXPECT_TRUE(unit.Printed("answered the request for register", 1, 6000));
  }
  const QStringList unread = Judge(reference, dump);
  if (line.slowUnit) {
    EXPECT_EQ(unread.join(", "), QString()) << "every reply came";
  }
}

// Behind 20 to 200 ms of latency each way, one first reply late: the late
// frame comes after the next request, whose own reply follows a round trip
// (40 to 400 ms) later; behind 50 to 300 ms (round trips of 100 to 600 ms),
// a reply 4 s late. Every reply late, from before Connect; from while the
// main window polls.
const WireLine kWireLines[] = {
    {"Gateway_Late27_2500ms", "--gateway 20-200,27", nullptr, 27, "2.5", false, false},
    {"Gateway_Late140_3600ms", "--gateway 20-200,140", nullptr, 140, "3.6", false, false},
    {"Gateway_Late193_4000ms", "--gateway 20-200,193", nullptr, 193, "4", false, false},
    {"SlowFromBeforeConnect_1200ms", "--slow 1.2", nullptr, -1, "", true, false},
    {"SlowFromWhilePolling_1050ms", "", "slow 1.05", -1, "", true, false},
    {"Gateway50To300_Late193_4000ms", "--gateway 50-300,193", nullptr, 193, "4", false, true},
};

std::vector<std::tuple<bool, WireLine>> WireLineCases() {
  std::vector<std::tuple<bool, WireLine>> cases;
  for (const bool registers32 : {false, true})
    for (const WireLine& line : kWireLines)
      if (!registers32 || !line.words16Only) cases.emplace_back(registers32, line);
  return cases;
}

std::string WireLineName(const ::testing::TestParamInfo<std::tuple<bool, WireLine>>& info) {
  const auto& [registers32, line] = info.param;
  return std::string(registers32 ? "Registers32_" : "Words16_") + line.name;
}

INSTANTIATE_TEST_SUITE_P(Wire, WireLineDumpTest, ::testing::ValuesIn(WireLineCases()), WireLineName);

}  // namespace
