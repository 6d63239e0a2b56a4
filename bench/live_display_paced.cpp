// The live display window logging once a second on a real 9600-baud line:
// the simulated instrument on a pseudo-terminal, paced like the line (8N2,
// 1.146 ms a character), its standard densitometers lacking what their type
// lacks by the database, the program's two one-second timers and its
// background sequence on the system clock, as the main window runs them.
// Line density and temperature of 1 or 3 units.
//
// BM_LiveDisplay_Paced9600: every reply on time, or every reply 0.3 s late.
// Each run lasts VARNEL_BENCH_SECONDS (default 30) seconds. Counters:
// records_per_interval (text records over the whole seconds that passed; 1
// when no interval goes without its record), longest_gap_s (between two
// records, in the records' whole seconds), first_record_s (from the start to
// the first record, whole seconds of the time of day: the first pass comes
// with the first tick, a second after the start, and its record after the
// next whole second), cpu_percent_of_one_core (the whole process, every
// thread, over the run), transactions_per_s and line_ms_per_s (the line's
// time of the requests and replies a second).
//
// BM_LiveDisplay_Paced9600_Silence ("one unit, 30 s silence"): the only unit
// logs for 10 s, is told `silent 30` through the instrument's command
// language, answers again 30 s later, and the run goes on 60 s more.
// Counters: return_to_value_s (from the unit's return to its next value
// appearing in the log file), return_to_steady_s (to the value from which on
// every record has values and comes within 1.5 s of the one before),
// return_to_request_s (to the first request the unit hears), records_in_silence
// and exception_records_in_silence (the records written while it was silent,
// and those of them with "<Exception>"), intervals_without_record (whole
// seconds of the time of day from the first record to the last that have
// none) and longest_gap_s (between two records appearing in the file). The
// records from the silence to the steady logging after it are printed, each
// with when it appeared; -1: never.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/BackgroundTimers.h"
#include "app/UnitSilence.h"
#include "base/Globals.h"
#include "bench/BenchClocks.h"
#include "bench/Runs.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "live/FrmLiveDisp.h"
#include "live/LiveDisplay.h"
#include "live/LiveLog.h"
#include "support/InstrumentSim.h"
#include "support/InstrumentSimCommands.h"
#include "support/RealTimeLiveLogging.h"
#include "support/ScriptedDialogs.h"
#include "support/UnitMaps.h"
#include "windows/Windows.h"

namespace {

constexpr int kBaud = 9600;

int RunSeconds() {
  const int seconds = qEnvironmentVariableIntValue("VARNEL_BENCH_SECONDS");
  return seconds > 0 ? seconds : 30;
}

void SetFloat(InstrumentSim& sim, uint8_t address, int reg, float value) {
  int32_t image = 0;
  std::memcpy(&image, &value, sizeof image);
  sim.SetRegister(address, reg, image);
}

// A record's time of day; invalid for a line that is not a record.
QTime RecordTime(const QByteArray& line) {
  static const QRegularExpression stamp(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d)\\t"));
  const QRegularExpressionMatch m = stamp.match(QString::fromLatin1(line));
  return m.hasMatch() ? QTime::fromString(m.captured(1), QStringLiteral("hh:mm:ss")) : QTime();
}

// The records' times of day.
std::vector<QTime> RecordTimes(const QString& file) {
  QFile f(file);
  std::vector<QTime> times;
  if (!f.open(QIODevice::ReadOnly)) return times;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (const QTime t = RecordTime(line); t.isValid()) times.push_back(t);
  return times;
}

// The units on the paced line, unit 1 connected as the user connects it, and
// the unit silence watch installed; empty when ready, else why not.
QString ConnectUnits(InstrumentSim& sim, int units) {
  gDatabase().Init();
  if (!gDatabase().ImportDatabase(VARNEL_SOURCE_DIR "/data/database.vdb")) return QStringLiteral("no database");
  for (int u = 1; u <= units; ++u) {
    sim.AddSlave(static_cast<uint8_t>(u));
    const InstrumentSim::Identity identity{.unitType = kUnitTR21Standard};
    GiveTypeGaps(sim, static_cast<uint8_t>(u), identity);
    sim.SetIdentity(static_cast<uint8_t>(u), identity);
    SetFloat(sim, static_cast<uint8_t>(u), 257, 998.25f);
    SetFloat(sim, static_cast<uint8_t>(u), 259, 21.5f);
  }
  if (!sim.Start()) return QStringLiteral("no pseudo-terminal");
  qputenv("VARNEL_COM7", sim.PortPath().toLocal8Bit());

  CCommsManager& comms = gCommsManager();
  comms.Init();
  if (!comms.OpenPort(7)) return QStringLiteral("port did not open");
  gConnectedUnit().ClearResponders();
  gConnectedUnit().AddResponder(QStringLiteral("1"));
  ConnectToSelectedSlave();
  if (!gConnectedUnit().Identified()) return QStringLiteral("unit not identified");
  InstallUnitSilenceWatch();  // reply waits let window events, and the timers, through
  sim.SetPacing(kBaud);
  return {};
}

void DisconnectUnits(InstrumentSim& sim) {
  CloseLiveLog();
  gCommsManager().ClosePort();
  sim.Stop();
  Windows::DestroyAll();
}

// Runs the event loop for `seconds`. The display's pass may hold the quit
// while it waits for its second: the run ends once the loop is back.
void RunEventLoop(int seconds) {
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_LiveDisplay_Paced9600(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const int lateMs = static_cast<int>(state.range(1));
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  ScriptedDialogs dialogs;
  InstrumentSim sim;
  if (const QString why = ConnectUnits(sim, units); !why.isEmpty()) return state.SkipWithError(qPrintable(why));
  if (lateMs > 0) sim.QueueFault({InstrumentSim::FaultKind::LateReply, lateMs}, 100000000);

  for (auto _ : state) {
    LiveLogging logging(units);
    if (!logging.Start()) return state.SkipWithError("the display did not start");
    sim.ClearRequests();
    const QTime startTime = QTime::currentTime();
    const double wall0 = WallSeconds();
    const double cpu0 = ProcessCpuSeconds();
    RunEventLoop(RunSeconds());
    logging.Stop();
    const double wall = WallSeconds() - wall0;
    const double cpu = ProcessCpuSeconds() - cpu0;

    const std::vector<QTime> times = RecordTimes(logging.File());
    int gap = 0;
    for (size_t i = 1; i < times.size(); ++i) gap = std::max(gap, static_cast<int>(times[i - 1].secsTo(times[i])));
    // The first record comes at the start, then one each second.
    const double intervals = std::round(wall);
    state.counters["records"] = static_cast<double>(times.size());
    state.counters["records_per_interval"] = static_cast<double>(times.size()) / intervals;
    state.counters["longest_gap_s"] = gap;
    state.counters["first_record_s"] = times.empty() ? -1 : startTime.secsTo(times.front());
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    state.counters["transactions_per_s"] = static_cast<double>(sim.RequestCount()) / wall;
    // The line's time a second: each read's request and reply (32-bit
    // registers), at 1.146 ms a character.
    double characters = 0;
    for (const QByteArray& r : sim.Requests())
      characters += static_cast<double>(r.size()) +
                    (r.size() >= 6 && static_cast<uint8_t>(r[1]) == 3 ? 5.0 + 4.0 * static_cast<uint8_t>(r[5]) : 8.0);
    state.counters["line_ms_per_s"] = characters * 11.0 / 9.6 / wall;
  }
  DisconnectUnits(sim);
}

BENCHMARK(BM_LiveDisplay_Paced9600)
    ->ArgNames({"units", "late_ms"})
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 300})
    ->Args({3, 300})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Watches the run from a thread of its own, so that a window thread held in
// a wait neither delays the silence nor hides when a record was written:
// gives the unit its silence, then notes each record as it appears in the
// log and the first request the unit hears after the silence.
class SilenceWatch {
 public:
  struct Record {
    double seenS;  // wall seconds
    QByteArray line;
    bool Value() const { return !line.contains("<Exception>"); }
  };

  SilenceWatch(InstrumentSim& sim, QString file, double beforeS, int silenceS)
      : sim_(sim), file_(std::move(file)), beforeS_(beforeS), silenceS_(silenceS), thread_([this] { Watch(); }) {}
  ~SilenceWatch() { Join(); }
  SilenceWatch(const SilenceWatch&) = delete;
  SilenceWatch& operator=(const SilenceWatch&) = delete;

  // Ends the watch; what it noted may be read after.
  void Join() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<Record>& Records() const { return records_; }
  double SilentFromS() const { return silentFromS_; }
  double BackS() const { return silentFromS_ + silenceS_; }
  double FirstRequestS() const { return firstRequestS_; }

 private:
  void Watch() {
    const double startS = WallSeconds();
    QFile log(file_);
    QByteArray pending;
    int requestsAtReturn = -1;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const double now = WallSeconds();
      if (silentFromS_ < 0 && now - startS >= beforeS_) {
        ApplySimCommand(sim_, QStringLiteral("silent %1").arg(silenceS_));
        silentFromS_ = now;
      }
      if (silentFromS_ >= 0 && now >= BackS()) {
        if (requestsAtReturn < 0) requestsAtReturn = sim_.RequestCount();
        if (firstRequestS_ < 0 && sim_.RequestCount() > requestsAtReturn) firstRequestS_ = now;
      }
      if (!log.isOpen() && !log.open(QIODevice::ReadOnly)) continue;
      pending += log.readAll();
      for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        if (RecordTime(line).isValid()) records_.push_back({now, line});
      }
    }
  }

  InstrumentSim& sim_;
  const QString file_;
  const double beforeS_;
  const int silenceS_;
  std::atomic<bool> stop_{false};
  double silentFromS_ = -1;
  double firstRequestS_ = -1;
  std::vector<Record> records_;
  std::thread thread_;  // last: starts once the rest is there
};

void BM_LiveDisplay_Paced9600_Silence(benchmark::State& state) {
  constexpr double kBeforeS = 10;
  constexpr double kAfterS = 60;
  // A record a second, give or take a pass's wait for its second.
  constexpr double kSteadyGapS = 1.5;
  const int silenceS = static_cast<int>(state.range(0));
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  ScriptedDialogs dialogs;
  InstrumentSim sim;
  if (const QString why = ConnectUnits(sim, 1); !why.isEmpty()) return state.SkipWithError(qPrintable(why));

  for (auto _ : state) {
    LiveLogging logging(1);
    if (!logging.Start()) return state.SkipWithError("the display did not start");
    SilenceWatch watch(sim, logging.File(), kBeforeS, silenceS);
    RunEventLoop(static_cast<int>(kBeforeS + silenceS + kAfterS));
    logging.Stop();
    watch.Join();

    const std::vector<SilenceWatch::Record>& records = watch.Records();
    const double from = watch.SilentFromS();
    const double back = watch.BackS();
    double valueS = -1;
    // The first of the values logged after the return with no hole and no
    // "<Exception>" from it to the end of the run.
    double steadyS = -1;
    double gap = 0;
    int inSilence = 0;
    int exceptionsInSilence = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const SilenceWatch::Record& r = records[i];
      if (i > 0) gap = std::max(gap, r.seenS - records[i - 1].seenS);
      if (r.seenS >= from && r.seenS < back) {
        ++inSilence;
        if (!r.Value()) ++exceptionsInSilence;
      }
      if (r.seenS < back) continue;
      if (valueS < 0 && r.Value()) valueS = r.seenS;
      if (!r.Value())
        steadyS = -1;
      else if (steadyS < 0 || r.seenS - records[i - 1].seenS > kSteadyGapS)
        steadyS = r.seenS;
    }
    // Seconds of the time of day from the first record to the last that have none.
    const QTime first = RecordTime(records.empty() ? QByteArray() : records.front().line);
    const QTime last = RecordTime(records.empty() ? QByteArray() : records.back().line);
    const int intervals = first.isValid() && last.isValid() ? first.secsTo(last) + 1 : 0;
    // The records from just before the silence to the steady logging after
    // it, each with when it appeared.
    for (const SilenceWatch::Record& r : records)
      if (r.seenS >= from - 2 && r.seenS <= (steadyS < 0 ? back + kAfterS : steadyS + 2))
        std::fprintf(stderr, "  %+7.2f s from the return  %s\n", r.seenS - back, r.line.trimmed().constData());
    state.counters["return_to_value_s"] = valueS < 0 ? -1 : valueS - back;
    state.counters["return_to_steady_s"] = steadyS < 0 ? -1 : steadyS - back;
    state.counters["return_to_request_s"] = watch.FirstRequestS() < 0 ? -1 : watch.FirstRequestS() - back;
    state.counters["records_in_silence"] = inSilence;
    state.counters["exception_records_in_silence"] = exceptionsInSilence;
    state.counters["longest_gap_s"] = gap;
    state.counters["intervals_without_record"] = intervals - static_cast<int>(records.size());
  }
  DisconnectUnits(sim);
}

// "One unit, 30 s silence", 100 s in all. Chosen on its own with
// --benchmark_filter=Silence, or left out with --benchmark_filter=-Silence.
BENCHMARK(BM_LiveDisplay_Paced9600_Silence)
    ->ArgNames({"silence_s"})
    ->Arg(30)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Faults on the line while one or three units log, watched from a thread of
// its own: the records lost to six single dropped requests, six damaged
// replies or six replies 4 s late (the unit answers the requests after them meanwhile, as a
// gateway's queue may), and the values that a record holds though they were read before
// its interval began.
class FaultWatch {
 public:
  enum class Kind {
    SixDrops,
    OneOfThreeSilent,
    SixLate,
    SixDropsBehindGateway,
    SixLateBehindGateway,
    SixDamaged,
    ShortRunLostInTurn,
    With288LostInTurn
  };
  static bool Drops(Kind kind) { return kind == Kind::SixDrops || kind == Kind::SixDropsBehindGateway; }
  // The registers logged, and for the kinds that lose one request asking a
  // given register every 10 s, those registers in turn.
  static std::vector<int16_t> Logged(Kind kind) {
    if (kind == Kind::ShortRunLostInTurn) return {257, 259, 263, 264};
    if (kind == Kind::With288LostInTurn) return {257, 259, 288, 264};
    return {257, 259};
  }
  static std::vector<int16_t> LostInTurn(Kind kind) {
    if (kind == Kind::ShortRunLostInTurn) return {264, 257, 263, 259, 264, 263};
    if (kind == Kind::With288LostInTurn) return {264, 288, 257, 259, 264, 288};
    return {};
  }
  static bool BehindGateway(Kind kind) { return kind == Kind::SixDropsBehindGateway || kind == Kind::SixLateBehindGateway; }
  static constexpr double kFirstFaultS = 10;
  static constexpr double kDropPaceS = 10;
  static constexpr int kDrops = 6;
  static constexpr double kSilenceS = 60;
  static constexpr double kAfterS = 20;
  static double RunS(Kind kind) {
    return kind != Kind::OneOfThreeSilent ? kFirstFaultS + kDrops * kDropPaceS : kFirstFaultS + kSilenceS + kAfterS;
  }

  FaultWatch(InstrumentSim& sim, Kind kind, int units)
      : sim_(sim), kind_(kind), units_(units), startS_(WallSeconds()), thread_([this] { Watch(); }) {}
  ~FaultWatch() { Join(); }
  FaultWatch(const FaultWatch&) = delete;
  FaultWatch& operator=(const FaultWatch&) = delete;
  void Join() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Each unit's line density and temperature hold the seconds since the
  // watch began, renewed every few milliseconds: a logged value says when
  // its unit was read.
  double StartS() const { return startS_; }

 private:
  void Watch() {
    int drops = 0;
    bool silent = false;
    while (!stop_) {
      const double at = WallSeconds() - startS_;
      for (int u = 1; u <= units_; ++u)
        for (const int16_t reg : Logged(kind_)) SetFloat(sim_, static_cast<uint8_t>(u), reg, static_cast<float>(at));
      if (kind_ != Kind::OneOfThreeSilent && drops < kDrops && at >= kFirstFaultS + drops * kDropPaceS) {
        if (const std::vector<int16_t> inTurn = LostInTurn(kind_); !inTurn.empty())
          sim_.QueueLostRequest(inTurn[static_cast<size_t>(drops) % inTurn.size()]);
        else
          ApplySimCommand(sim_, Drops(kind_)                ? QStringLiteral("drop")
                                : kind_ == Kind::SixDamaged ? QStringLiteral("damage 257")
                                                            : QStringLiteral("late 4 257"));
        ++drops;
      }
      if (kind_ == Kind::OneOfThreeSilent && !silent && at >= kFirstFaultS) {
        sim_.SetSilent(2, true);
        silent = true;
      }
      if (kind_ == Kind::OneOfThreeSilent && silent && at >= kFirstFaultS + kSilenceS) sim_.SetSilent(2, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  InstrumentSim& sim_;
  const Kind kind_;
  const int units_;
  const double startS_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts once the rest is there
};

// The records of a log file: time of day and the cells after it.
struct LoggedRecord {
  QTime time;
  QStringList cells;
};
std::vector<LoggedRecord> LoggedRecords(const QString& file) {
  QFile f(file);
  std::vector<LoggedRecord> records;
  if (!f.open(QIODevice::ReadOnly)) return records;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (const QTime t = RecordTime(line); t.isValid())
      records.push_back({t, QString::fromLatin1(line).trimmed().split('\t').mid(1)});
  return records;
}

void BM_LiveDisplay_Paced9600_Faults(benchmark::State& state) {
  const auto kind = static_cast<FaultWatch::Kind>(state.range(0));
  const int units = kind == FaultWatch::Kind::OneOfThreeSilent ? 3 : 1;
  // A value is older than its record's interval when it was read more than
  // this before the interval began (the values are renewed every few ms).
  constexpr double kToleranceS = 0.05;
  QTemporaryDir config;
  qputenv("VARNEL_WINDIR", config.path().toLocal8Bit());
  ScriptedDialogs dialogs;
  InstrumentSim sim;
  if (FaultWatch::BehindGateway(kind)) sim.SetGateway(5, 15, 1);
  if (const QString why = ConnectUnits(sim, units); !why.isEmpty()) return state.SkipWithError(qPrintable(why));

  std::vector<LiveLogging::Quantity> quantities;
  for (const int16_t reg : FaultWatch::Logged(kind)) quantities.push_back({QStringLiteral("R%1").arg(reg), reg});
  for (auto _ : state) {
    LiveLogging logging(units, quantities);
    if (!logging.Start()) return state.SkipWithError("the display did not start");
    const QTime startTime = QTime::currentTime();
    FaultWatch watch(sim, kind, units);
    RunEventLoop(static_cast<int>(FaultWatch::RunS(kind)));
    logging.Stop();
    watch.Join();

    const std::vector<LoggedRecord> records = LoggedRecords(logging.File());
    int lacking = 0;
    int older = 0;
    for (const LoggedRecord& r : records) {
      if (r.cells.contains(QStringLiteral("<Exception>"))) {
        ++lacking;
        std::fprintf(stderr, "  lacking a value: %s\t%s\n", qPrintable(r.time.toString()), qPrintable(r.cells.join('\t')));
      }
      bool old = false;
      for (const QString& cell : r.cells) {
        bool ok = false;
        const double readS = cell.toDouble(&ok);
        if (!ok) continue;
        // The interval of the record is the second before its time.
        const double intervalS = startTime.msecsTo(r.time.addSecs(-1)) / 1000.0;
        if (readS < intervalS - kToleranceS) old = true;
      }
      if (old) {
        ++older;
        std::fprintf(stderr, "  older than its interval: %s\t%s\n", qPrintable(r.time.toString()),
                     qPrintable(r.cells.join('\t')));
      }
    }
    const int intervals = records.empty() ? 0 : records.front().time.secsTo(records.back().time) + 1;
    const int without = intervals - static_cast<int>(records.size());
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["intervals_without_one_record"] = without;
    state.counters["records_lacking_a_value"] = lacking;
    if (kind != FaultWatch::Kind::OneOfThreeSilent) state.counters["records_lost"] = lacking + std::max(without, 0);
    state.counters["records_with_a_value_older_than_its_interval"] = older;
  }
  DisconnectUnits(sim);
}

// "six single dropped requests" (one unit, 70 s), "three units, one silent
// 60 s" (90 s), "six replies 4 s late" (one unit, 70 s), and the drops and
// the late replies again behind a network gateway of 5 to 15 ms each way,
// "six damaged replies" (one unit, 70 s), and with four values logged, six
// requests lost that ask given registers in turn: 257, 259, 263 and 264 (263
// and 264 in a short run between registers the type lacks), and 257, 259,
// 288 and 264.
// Chosen with --benchmark_filter=Faults.
BENCHMARK(BM_LiveDisplay_Paced9600_Faults)
    ->ArgNames({"kind"})
    ->Arg(static_cast<int>(FaultWatch::Kind::SixDrops))
    ->Arg(static_cast<int>(FaultWatch::Kind::OneOfThreeSilent))
    ->Arg(static_cast<int>(FaultWatch::Kind::SixLate))
    ->Arg(static_cast<int>(FaultWatch::Kind::SixDropsBehindGateway))
    ->Arg(static_cast<int>(FaultWatch::Kind::SixLateBehindGateway))
    ->Arg(static_cast<int>(FaultWatch::Kind::SixDamaged))
    ->Arg(static_cast<int>(FaultWatch::Kind::ShortRunLostInTurn))
    ->Arg(static_cast<int>(FaultWatch::Kind::With288LostInTurn))
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
