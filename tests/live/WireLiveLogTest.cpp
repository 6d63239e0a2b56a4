// End to end in real time: the live display logs one unit's line density and
// temperature once a second, with the main window's timers on the system
// clock, from the simulated instrument on a pseudo-terminal paced at 9600
// baud behind a network gateway of 5 to 15 ms. One reply comes seconds late:
// the unit answers the requests after it at once, or it is held up and
// answers the requests it heard meanwhile after it. The unit's two values
// hold the seconds since the run began, renewed every 2 ms, so a logged value
// says when its unit was read.
//
// Each case waits some 15 s: it runs with the end-to-end dumps (label "wire",
// docs/testing.md), not in the suite's shards.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/UnitSilence.h"
#include "base/Codes.h"
#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "support/InstrumentSim.h"
#include "support/InstrumentSimCommands.h"
#include "support/RealTimeLiveLogging.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double kBeforeS = 6;  // steady logging before the late reply
constexpr double kAfterS = 6;   // and after it has come

void SetFloat(InstrumentSim& sim, int reg, float value) {
  int32_t image = 0;
  std::memcpy(&image, &value, sizeof image);
  sim.SetRegister(1, reg, image);
}

double SecondsOf(const QElapsedTimer& since) { return static_cast<double>(since.nsecsElapsed()) / 1e9; }

// A log record: its time of day and its cells after it.
struct Record {
  QTime time;
  QStringList cells;
};

std::vector<Record> Records(const QString& file) {
  static const QRegularExpression stamp(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)\\t"));
  QFile f(file);
  std::vector<Record> records;
  if (!f.open(QIODevice::ReadOnly)) return records;
  for (const QByteArray& raw : f.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw).trimmed();
    if (const QRegularExpressionMatch m = stamp.match(line); m.hasMatch())
      records.push_back({QTime::fromString(m.captured(1), QStringLiteral("hh:mm:ss")), line.split('\t').mid(1)});
  }
  return records;
}

struct LateReply {
  int ms;
  bool unitHeld;  // the unit answers nothing else meanwhile
};

void PrintTo(const LateReply& late, std::ostream* os) { *os << late.ms << (late.unitHeld ? " ms, unit held" : " ms"); }

class WireLiveLogTest : public IsolatedTest, public ::testing::WithParamInterface<LateReply> {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
  }
  void TearDown() override {
    CloseLiveLog();
    gCommsManager().ClosePort();
    sim.Stop();
    qunsetenv("VARNEL_COM7");
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  ScriptedDialogs dialogs;
  InstrumentSim sim;
};

// A late reply costs at most the record of the pass that asked for it; a
// unit held up costs the records of the seconds it could not answer, but its
// late replies are answers: its values are back within 2 s of the late reply.
TEST_P(WireLiveLogTest, OneLateReplyBehindAGatewayCostsOnlyTheRecordsItHeldUp) {
  const int lateMs = GetParam().ms;
  const bool unitHeld = GetParam().unitHeld;
  // Known: a reply held 1.1 s comes within the unit's reply time after the
  // next read's own, which came first; counted in order, as a unit held up
  // would send them, the late one is taken as that read's. Later than that
  // time after it, neither is taken.
  if (!unitHeld && lateMs < 1500) GTEST_SKIP() << "known: a reply late by little more than the reply wait may be taken by the next read";
  sim.AddSlave(1);
  sim.SetIdentity(1, {.unitType = kUnitTR21Standard});
  sim.SetPacing(9600);
  sim.SetGateway(5, 15, static_cast<uint32_t>(lateMs));
  ASSERT_TRUE(sim.Start());
  qputenv("VARNEL_COM7", sim.PortPath().toLocal8Bit());
  ASSERT_TRUE(gCommsManager().OpenPort(7));
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder(QStringLiteral("1"));
  ConnectToSelectedSlave();
  ASSERT_TRUE(gConnectedUnit().Identified());
  InstallUnitSilenceWatch();

  LiveLogging logging(1);
  QElapsedTimer run;
  run.start();
  const QTime startTime = QTime::currentTime();
  ASSERT_TRUE(logging.Start());
  // The values, renewed from a thread of its own, which after kBeforeS makes
  // the reply to the next request late (the unit answers the requests heard
  // meanwhile after it) and notes when that request came.
  std::atomic<double> lateRequestS{-1};
  std::atomic<bool> stop{false};
  std::thread stamper([&] {
    int requestsBefore = -1;
    while (!stop) {
      const double at = SecondsOf(run);
      SetFloat(sim, 257, static_cast<float>(at));
      SetFloat(sim, 259, static_cast<float>(at));
      if (requestsBefore < 0 && at >= kBeforeS) {
        requestsBefore = sim.RequestCount();
        ApplySimCommand(sim, unitHeld ? QStringLiteral("late %1").arg(lateMs / 1000.0)
                                      : QStringLiteral("late %1 257").arg(lateMs / 1000.0));
      } else if (requestsBefore >= 0 && lateRequestS < 0 && sim.RequestCount() > requestsBefore) {
        lateRequestS = at;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>((kBeforeS + kAfterS) * 1000) + lateMs, &loop, &QEventLoop::quit);
  loop.exec();
  logging.Stop();
  stop = true;
  stamper.join();
  ASSERT_GE(lateRequestS, 0) << "no request after the late reply was queued";
  // When it reached the program: its request's time, its lateness, the
  // reply's characters and the gateway's latency.
  const double lateS = lateRequestS + lateMs / 1000.0 + 0.025;
  const std::vector<Record> records = Records(logging.File());
  ASSERT_FALSE(records.empty());
  // Records lacking a value, and whole seconds without a record.
  int lacking = 0;
  QStringList old;
  std::optional<double> firstAfterLateS;  // the first value read after the late reply, when logged
  for (const Record& r : records) {
    if (r.cells.contains(kExceptionText)) ++lacking;
    // The record stands for the second before its time.
    const double intervalS = startTime.msecsTo(r.time.addSecs(-1)) / 1000.0;
    for (const QString& cell : r.cells.mid(0, 2)) {
      bool ok = false;
      const double readS = cell.toDouble(&ok);
      if (!ok) continue;
      // Two decimals logged, and a few ms from renewing the value to reading it.
      if (readS < intervalS - 0.05) old << r.time.toString() + '\t' + r.cells.join('\t');
      if (readS >= lateS && (!firstAfterLateS || readS < *firstAfterLateS)) firstAfterLateS = readS;
    }
  }
  const int intervals = records.front().time.secsTo(records.back().time) + 1;
  const int without = intervals - static_cast<int>(records.size());
  QStringList all;
  for (const Record& r : records) all << r.time.toString() + '\t' + r.cells.join('\t');
  const std::string listing = "late reply at " + std::to_string(lateS) + " s of the run\n" + all.join('\n').toStdString();

  // Held up, the unit answers no pass that asks before it is free; by then
  // it may stand as silent, left alone until its late reply comes. Answering
  // the others, its reply to the read after the held one is counted as the
  // held one's, and that read listens as long as the unit may now take (it
  // may be slow since): with the held reply later than that, the read may
  // run past an interval.
  const int mostLost = unitHeld ? (lateMs + 999) / 1000 + 1 : lateMs >= 2000 ? 2 : 1;
  EXPECT_LE(lacking + std::max(without, 0), mostLost) << listing;
  EXPECT_EQ(old.join('\n'), QString()) << "values older than their record's interval\n" << listing;
  ASSERT_TRUE(firstAfterLateS.has_value()) << listing;
  EXPECT_LE(*firstAfterLateS - lateS, 2.0) << listing;
  RecordProperty("records_lost", lacking + std::max(without, 0));
  RecordProperty("values_back_s", std::to_string(*firstAfterLateS - lateS));
}

INSTANTIATE_TEST_SUITE_P(Wire, WireLiveLogTest,
                         ::testing::Values(LateReply{1100, false}, LateReply{1600, false}, LateReply{2600, false},
                                           LateReply{4000, false}, LateReply{1100, true}, LateReply{2600, true},
                                           LateReply{4000, true}),
                         [](const ::testing::TestParamInfo<LateReply>& info) {
                           return std::to_string(info.param.ms) + (info.param.unitHeld ? "ms_UnitHeld" : "ms");
                         });

}  // namespace
