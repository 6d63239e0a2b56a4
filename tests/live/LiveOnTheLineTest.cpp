// The live display run by the main window's two timers on a line with real
// character times (9600 baud), on the fake clock: every interval gets its
// record, also when the replies come late, and a unit that stops answering
// neither stops the log nor leaves its last values in it.
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <map>
#include <vector>

#include "app/BackgroundTimers.h"
#include "app/UnitSilence.h"
#include "support/LineTimers.h"
#include "support/UnitMaps.h"
#include "tests/live/LiveFixture.h"

namespace {

class LiveOnTheLineTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    live.hooks.LogSample = nullptr;
    live.hooks.OpenLog = nullptr;
    live.hooks.CloseLog = nullptr;
    link.SetCharacterTime(SimSerialLink::kCharacterMs9600);
    InstallUnitSilenceWatch();
    gCommsManager().SetReplyWaitHook([this] { timers.Fire(); });
    clock.onSleep = [this] { timers.Fire(); };
  }
  void TearDown() override {
    clock.onSleep = nullptr;
    CCommsManager& comms = gCommsManager();
    comms.SetReplyWaitHook(nullptr);
    comms.SetSilenceObserver(nullptr);
    comms.SetNoReplyObserver(nullptr);
    gDataLoggingLiveActive = false;
    LiveTest::TearDown();
  }
  BackgroundOperations Operations() {
    BackgroundOperations ops;
    ops.IsSimulationMode = [] { return false; };
    ops.ReadRegisterPool = [](const auto& giveWay) {
      gCommsManager().ReadRegisterPool(giveWay);
      return !gCommsManager().PoolRefreshUnfinished();
    };
    ops.RunDataLoggingLiveDisplay = [this] {
      if (beforePass) beforePass();
      live.RunPass();
    };
    ops.ShowSilenceNotice = ShowSilenceNotice;
    // Work that fell due during a pass runs from the event loop, as in the program.
    ops.RunDueSoon = [this] { timers.RunSoon(); };
    return ops;
  }
  // Line density and temperature of each unit, logged to a file once a second.
  void StartLogging(int units) {
    for (int row = 0; row < kLiveRows; ++row) {
      live.form.slave[row] = row < units ? QString::number(row + 1) : QString();
      for (int k = 0; k < 4; ++k) live.form.quantity[4 * row + k] = kClickHere;
      if (row >= units) continue;
      Choose(4 * row, "Line density", 257);
      Choose(4 * row + 1, "Temperature", 259);
      SetFloat(static_cast<uint8_t>(row + 1), 257, 998.25f);
      SetFloat(static_cast<uint8_t>(row + 1), 259, 21.5f);
    }
    // Each unit's outputs: line density, temperature, a fixed current.
    live.hooks.ReadAnalogueOutputSetup = [](int16_t row) {
      const int16_t codes[] = {257, 259, -4};
      const float lo[] = {600, 0, 0};
      const float hi[] = {1200, 100, 0};
      for (int i = 0; i < 3; ++i) {
        gOutVariableRegister[row][i] = codes[i];
        gOut4mAValue[row][i] = lo[i];
        gOut20mAValue[row][i] = hi[i];
      }
    };
    responders = {"1", "2", "3"};
    settings.logToFile = true;
    settings.filename = dir.filePath("live.txt");
    settings.secs = "1";
    live.Start();
    ASSERT_TRUE(gDataLoggingLiveActive);
  }
  // Unit 1 of that identity connected, with its type's register gaps, and
  // its registers `logged` in the first row's cells, each with a value of its own.
  void ConnectLogging(const InstrumentSim::Identity& identity, const std::vector<int16_t>& logged) {
    gConnectedUnit().SetUnitType(identity.unitType);
    ConnectUnits({1});
    GiveTypeGaps(sim, 1, identity);
    for (int k = 0; k < 4; ++k) Choose(k, kClickHere, -1);
    for (size_t k = 0; k < logged.size(); ++k) {
      const int cell = static_cast<int>(k);
      live.form.quantity[cell] = QStringLiteral("Q%1").arg(cell);
      Choose(cell, QStringLiteral("Q%1").arg(cell), logged[k]);
      SetFloat(1, logged[k], 100.0f + static_cast<float>(k));
    }
  }
  // A log at 1 s into `file` of `logged` on unit 1 of the type, `silent` never answering.
  void StartLogBesideASilence(int32_t unitType, const std::vector<int16_t>& logged, int16_t silent,
                              const QString& file) {
    InstrumentSim::Identity identity;
    identity.unitType = unitType;
    responders = {"1"};
    settings.logToFile = true;
    settings.secs = "1";
    ConnectLogging(identity, logged);
    sim.SetRegisterFault(silent, {InstrumentSim::FaultKind::Silence});
    settings.filename = dir.filePath(file);
    live.Start();
  }
  // The silence moves from one register to another.
  void SilenceMoves(int16_t from, int16_t to) {
    sim.SetRegisterFault(from, {InstrumentSim::FaultKind::None});
    sim.SetRegisterFault(to, {InstrumentSim::FaultKind::Silence});
  }
  // The records of the log: time of day and how many values failed.
  struct LogRecord {
    QTime time;
    int exceptions;
    QString line;
  };
  std::vector<LogRecord> Records() const {
    QFile f(settings.filename);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::vector<LogRecord> records;
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\t"));
    for (const QByteArray& raw : f.readAll().split('\n')) {
      const QString line = QString::fromLatin1(raw).trimmed();
      if (!stamp.match(line).hasMatch()) continue;
      records.push_back({QTime::fromString(line.left(8), "hh:mm:ss"), static_cast<int>(line.count("<Exception>")), line});
    }
    return records;
  }
  // Of the records from `secs` after `from` on: how many, and how many hold a value in `column`.
  static std::pair<long, long> ValuedFrom(const std::vector<LogRecord>& records, QTime from, int secs, int column) {
    long counted = 0;
    long valued = 0;
    for (const LogRecord& r : records) {
      if (from.secsTo(r.time) < secs) continue;
      ++counted;
      valued += r.line.split('\t').value(column) != kExceptionText ? 1 : 0;
    }
    return {counted, valued};
  }
  // The longest time between two records, from the start of the display.
  static int LongestGapSeconds(const std::vector<LogRecord>& records, QTime start) {
    int gap = 0;
    QTime previous = start;
    for (const LogRecord& r : records) {
      gap = std::max(gap, static_cast<int>(previous.secsTo(r.time)));
      previous = r.time;
    }
    return gap;
  }

  // From now on every request to a unit finds new values in its line density
  // and temperature, so a logged value tells which request it came from.
  void StampValues(int units) {
    for (int u = 1; u <= units; ++u) NewStamp(static_cast<uint8_t>(u));
    link.afterSend = [this] {
      const auto u = static_cast<uint8_t>(sim.Requests().back()[0]);
      askedAt_[{u, stamp_[u]}] = clock.Now().time();
      NewStamp(u);
      // The pass asks its units in order, the pool's (the first unit's) first.
      if (missed_ > 1 && u == missed_ - 1) MissNow();
    };
    timers.beforeCommsTick = [this] {
      if (missed_ == 1) MissNow();
    };
  }
  // The next request to the unit (first of the pass, or after the unit
  // before it) gets the fault.
  void MissOne(uint8_t unit, InstrumentSim::FaultKind fault) {
    missed_ = unit;
    missFault_ = fault;
  }
  // Moves the clock's time of day so that the timers tick that many
  // milliseconds after the whole second, from 12:00:00.
  void TicksAfterTheWholeSecond(int ms) {
    clock.SetTimeOfDay(QTime(12, 0).addMSecs(static_cast<int>(ms + clock.PeekMs() % 1000)));
  }
  // The first `units` units connected and logged, the timers ticking
  // `phaseMs` after the whole second, every request stamping new values.
  void StartStampedLog(int units, int phaseMs) {
    TicksAfterTheWholeSecond(phaseMs);
    if (units == 1)
      ConnectUnits({1});
    else
      ConnectUnits({1, 2, 3});
    StartLogging(units);
    StampValues(units);
  }
  // Stops the log and leaves the line as a new run finds it.
  void EndStampedLog() {
    link.afterSend = nullptr;
    timers.beforeCommsTick = nullptr;
    live.Stop();
    sim.ClearFaults();
    gCommsManager().ClosePort();
    gCommsManager().ForgetSilence();
    QFile::remove(settings.filename);
    dialogs.notices.clear();
    dialogs.messages.clear();
  }
  // A record's values, unit by unit (slots 0 and 1 of each row); empty for "<Exception>".
  static std::vector<std::array<QString, 2>> Values(const LogRecord& r, int units) {
    const QStringList cells = r.line.split('\t');
    std::vector<std::array<QString, 2>> values;
    for (int u = 0; u < units; ++u) {
      std::array<QString, 2> unit;
      for (int k = 0; k < 2; ++k) {
        const QString cell = cells.value(1 + 3 * u + k);
        unit[k] = cell == kExceptionText ? QString() : cell;
      }
      values.push_back(unit);
    }
    return values;
  }
  // When the request that gave the value went out; invalid for one no request gave.
  QTime AskedAt(int unit, const QString& value) const {
    const auto found = askedAt_.find({static_cast<uint8_t>(unit), static_cast<int>(value.toDouble())});
    return found == askedAt_.end() ? QTime() : found->second;
  }
  // The values of the records that were asked for before the interval the
  // record stands for (the second before its time) began, or never.
  QStringList OlderThanTheirInterval(const std::vector<LogRecord>& records, int units) const {
    QStringList old;
    for (const LogRecord& r : records) {
      const std::vector<std::array<QString, 2>> values = Values(r, units);
      for (int u = 0; u < units; ++u)
        for (const QString& v : values[u])
          if (!v.isEmpty())
            if (const QTime asked = AskedAt(u + 1, v); !asked.isValid() || asked < r.time.addSecs(-1))
              old << QStringLiteral("%1 unit %2 asked at %3").arg(r.line).arg(u + 1).arg(asked.toString("hh:mm:ss.zzz"));
    }
    return old;
  }
  // The seconds from the first record to the last without exactly one record.
  static QStringList IntervalsWithoutOneRecord(const std::vector<LogRecord>& records) {
    QStringList wrong;
    if (records.empty()) return {"no record"};
    for (QTime t = records.front().time; t <= records.back().time; t = t.addSecs(1)) {
      const auto n = std::ranges::count_if(records, [&](const LogRecord& r) { return r.time == t; });
      if (n != 1) wrong << QStringLiteral("%1: %2 records").arg(t.toString()).arg(n);
    }
    return wrong;
  }
  static std::string Listed(const std::vector<LogRecord>& records) {
    QStringList all;
    for (const LogRecord& r : records) all << r.line;
    return all.join("\n").toStdString();
  }

  QTemporaryDir dir;
  // Runs as each background checks tick begins the live display's pass.
  std::function<void()> beforePass;
  BackgroundScheduler scheduler{Operations()};
  LineTimers timers{clock, scheduler};

 private:
  void NewStamp(uint8_t u) {
    stamp_[u] = ++lastStamp_;
    SetFloat(u, 257, static_cast<float>(lastStamp_));
    SetFloat(u, 259, static_cast<float>(lastStamp_));
  }
  void MissNow() {
    sim.QueueFault({missFault_});
    missed_ = 0;
  }
  int lastStamp_ = 1000;
  uint8_t missed_ = 0;
  InstrumentSim::FaultKind missFault_ = InstrumentSim::FaultKind::Silence;
  std::map<uint8_t, int> stamp_;
  std::map<std::pair<uint8_t, int>, QTime> askedAt_;
};

}  // namespace

// Also when every reply to the line density's read is damaged: that value is
// "<Exception>" in each record, and the records keep their pace. The first
// record comes after the first pass's second, 1 to 2 s after the start.
// Three units whose replies all come 0.3 s late fill the line (a pass takes a
// little over a second): now and then an interval begins before the first
// unit is asked again, and its record lacks that unit's values.
TEST_F(LiveOnTheLineTest, EveryIntervalGetsItsRecordOnA9600BaudLine) {
  using Fault = InstrumentSim::FaultKind;
  const struct {
    const char* name;
    int units;
    int lateMs;
    Fault densityFault;
    int mostLacking;  // records without the first unit's values
  } cases[] = {{"one unit", 1, 0, Fault::None, 0},
               {"one unit, every reply 0.3 s late", 1, 300, Fault::None, 0},
               {"three units", 3, 0, Fault::None, 0},
               {"three units, every reply 0.3 s late", 3, 300, Fault::None, 2},
               {"one unit, a bad CRC on every reply of register 257", 1, 0, Fault::BadCrc, 0},
               {"one unit, every reply of register 257 cut short", 1, 0, Fault::Truncated, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.units == 1)
      ConnectUnits({1});
    else
      ConnectUnits({1, 2, 3});
    if (c.lateMs > 0) sim.QueueFault({InstrumentSim::FaultKind::LateReply, c.lateMs}, 1000000);
    sim.SetRegisterFault(257, {c.densityFault});
    StartLogging(c.units);
    const QTime start = clock.Now().time();
    timers.RunFor(120000);
    const std::vector<LogRecord> records = Records();
    EXPECT_GE(records.size(), 118u);
    ASSERT_FALSE(records.empty());
    EXPECT_LE(start.secsTo(records.front().time), 2);
    EXPECT_LE(LongestGapSeconds(records, records.front().time), 1);
    EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList());
    int lacking = 0;
    for (const LogRecord& r : records) {
      if (c.densityFault == Fault::None) {
        if (r.exceptions > 0) ++lacking;
        EXPECT_TRUE(r.exceptions == 0 || r.line.startsWith(r.time.toString() + "\t<Exception>\t<Exception>\t\t9"))
            << r.line.toStdString();
      } else {
        EXPECT_GE(r.exceptions, 1) << r.line.toStdString();
        EXPECT_FALSE(r.line.contains("998.25")) << r.line.toStdString();
      }
    }
    EXPECT_LE(lacking, c.mostLacking) << Listed(records);
    live.Stop();
    sim.ClearFaults();
    gCommsManager().ClosePort();
    QFile::remove(settings.filename);
  }
}

// A further unit's two values come in one read; a unit that lacks the
// register between them refuses that read once and is read value by value.
TEST_F(LiveOnTheLineTest, AUnitsValuesComeInOneReadUnlessItLacksARegisterBetween) {
  ConnectUnits({1, 2, 3});
  sim.SetSupported(3, 258, false);
  StartLogging(3);
  sim.ClearRequests();
  timers.RunFor(10000);
  const auto count = [this](const char* hex) {
    const QByteArray frame = InstrumentSim::WithCrc(QByteArray::fromHex(hex));
    return std::ranges::count(sim.Requests(), frame);
  };
  EXPECT_GE(count("02 03 01 01 00 03"), 9);
  EXPECT_EQ(count("02 03 01 01 00 01") + count("02 03 01 03 00 01"), 0);
  EXPECT_LE(count("03 03 01 01 00 03"), 1);
  // Unit 3's values are asked apart (each with a neighbour the unit has).
  const auto asking = [this](int reg) {
    return std::ranges::count_if(sim.Requests(), [reg](const QByteArray& r) {
      const int first = (static_cast<uint8_t>(r[2]) << 8) | static_cast<uint8_t>(r[3]);
      return static_cast<uint8_t>(r[0]) == 3 && static_cast<uint8_t>(r[1]) == 3 && first <= reg &&
             reg < first + static_cast<uint8_t>(r[5]);
    });
  };
  EXPECT_GE(asking(257), 9);
  EXPECT_GE(asking(259), 9);
  const std::vector<LogRecord> records = Records();
  ASSERT_GE(records.size(), 10u);
  for (const LogRecord& r : records) EXPECT_EQ(r.exceptions, 0) << r.line.toStdString();
}

// The gauges of a further unit show what its pass read, in the same request
// as its values.
TEST_F(LiveOnTheLineTest, TheGaugesOfAFurtherUnitComeWithItsRead) {
  ConnectUnits({1, 2});
  StartLogging(2);
  live.SpinAnalogue(1);
  ASSERT_EQ(live.form.selectAnalogue, "2");
  // The second output shows the special function's result instead.
  gOutVariableRegister[1][1] = 260;
  SetFloat(2, 260, 21.5f);
  sim.ClearRequests();
  timers.RunFor(5000);
  const QByteArray block = InstrumentSim::WithCrc(QByteArray::fromHex("02 03 01 01 00 04"));
  std::vector<QByteArray> unit2;
  for (const QByteArray& r : sim.Requests())
    if (r.startsWith('\x02')) unit2.push_back(r);
  ASSERT_GE(unit2.size(), 4u);
  for (const QByteArray& r : unit2) EXPECT_EQ(r.toHex(' '), block.toHex(' '));
  // Line density 998.25 on 600 to 1200, the result 21.5 on 0 to 100.
  EXPECT_EQ(live.form.gaugePercent[0], 66);
  EXPECT_EQ(live.form.gaugePercent[1], 22);
}

// The connected unit goes silent: its gauges lose their needles while their
// values are "<Exception>" (an output held at a fixed current keeps its own),
// and get them back when it answers again.
TEST_F(LiveOnTheLineTest, TheGaugesShowNoNeedleWhileTheirValuesCouldNotBeRead) {
  ConnectUnits({1});
  StartLogging(1);
  timers.RunFor(5000);
  ASSERT_EQ(live.form.gaugePercent[0], 66);
  ASSERT_EQ(live.form.gaugePercent[1], 22);
  sim.SetSilent(1, true);
  timers.RunFor(10000);
  EXPECT_EQ(live.form.value[0], kExceptionText);
  EXPECT_EQ(live.form.gaugePercent[0], LiveDisplayForm::kNoNeedle);
  EXPECT_EQ(live.form.gaugePercent[1], LiveDisplayForm::kNoNeedle);
  EXPECT_EQ(live.form.gaugePercent[2], 0) << "4 mA held";
  EXPECT_FALSE(live.form.alarmVisible[0]);
  sim.SetSilent(1, false);
  timers.RunFor(10000);
  EXPECT_EQ(live.form.gaugePercent[0], 66);
  EXPECT_EQ(live.form.gaugePercent[1], 22);
}

TEST_F(LiveOnTheLineTest, AUnitThatStopsAnsweringLeavesTheOthersLoggedAndIsLoggedAgainWhenItAnswers) {
  ConnectUnits({1, 2, 3});
  StartLogging(3);
  // A box that waited for OK would hold the passes while it is up.
  dialogs.whileMessageOpen = [this] { timers.RunFor(30000); };
  timers.RunFor(30000);
  sim.SetSilent(2, true);
  timers.RunFor(30000);
  sim.SetSilent(2, false);
  timers.RunFor(30000);
  dialogs.whileMessageOpen = nullptr;

  const std::vector<LogRecord> records = Records();
  EXPECT_GE(records.size(), 88u);
  EXPECT_LE(LongestGapSeconds(records, QTime(12, 0)), 2) << "the attempt that found it silent";
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_TRUE(dialogs.notices[0].text.startsWith("No reply from the unit at address 2 on COM1"))
      << dialogs.notices[0].text.toStdString();
  EXPECT_EQ(dialogs.messages.size(), 1) << "the notice only";
  // Unit 2's two values are "<Exception>" while it is silent, and only then.
  int silentRecords = 0;
  for (const LogRecord& r : records) {
    const int at = QTime(12, 0).secsTo(r.time);
    if (at > 31 && at <= 60) {
      EXPECT_EQ(r.exceptions, 2) << r.line.toStdString();
    }
    // Silent after the passes that found it so; seen back by its next probe.
    if (at <= 30 || at > 60 + CCommsManager::kSilentPasses + CCommsManager::kProbePaceMs / 1000 + 1) {
      EXPECT_EQ(r.exceptions, 0) << r.line.toStdString();
    }
    if (r.exceptions > 0) ++silentRecords;
  }
  EXPECT_GE(silentRecords, 28);
  EXPECT_TRUE(live.form.value[4].contains("998")) << "logged again";
}

TEST_F(LiveOnTheLineTest, AValueThatCouldNotBeReadIsAnExceptionNeverTheLastGoodValue) {
  const struct {
    const char* name;
    InstrumentSim::FaultKind fault;
  } cases[] = {{"bad CRC", InstrumentSim::FaultKind::BadCrc},
               {"cut short", InstrumentSim::FaultKind::Truncated},
               {"no reply", InstrumentSim::FaultKind::Silence},
               {"exception", InstrumentSim::FaultKind::Exception}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectUnits({1});
    StartLogging(1);
    timers.RunFor(5000);
    const size_t before = Records().size();
    // The density changes as the replies go wrong: a record shows the new
    // value or "<Exception>", never the old one.
    SetFloat(1, 257, 1001.5f);
    sim.QueueFault({c.fault}, 3);
    timers.RunFor(30000);
    const std::vector<LogRecord> records = Records();
    int failed = 0;
    // The record of the pass that read before the change is written as it ends.
    for (size_t i = before + 1; i < records.size(); ++i) {
      if (records[i].line.contains("1001.5")) break;
      EXPECT_FALSE(records[i].line.contains("998.25")) << records[i].line.toStdString();
      if (records[i].exceptions > 0) ++failed;
    }
    EXPECT_GE(failed, 1);
    EXPECT_TRUE(records.back().line.contains("1001.5")) << records.back().line.toStdString();
    EndStampedLog();
  }
}

// The serial device goes while a log runs: between two passes, right after a
// pass has read its values (they are in hand, the record is not yet written),
// or among a pass's reads. No line after that holds a value read before it,
// the log's last line names the loss, one box names the port together with
// the display's end, and the window is stopped and shows nothing the unit no
// longer backs.
TEST_F(LiveOnTheLineTest, ALostDeviceEndsTheLogAndTheDisplayWithoutAnOldValue) {
  enum class When { BetweenPasses, AfterThePassRead, AtARequest };
  const struct {
    const char* name;
    int units;
    When when;
  } cases[] = {{"one unit, between passes", 1, When::BetweenPasses},
               {"one unit, after a pass read its values", 1, When::AfterThePassRead},
               {"three units, among a pass's reads", 3, When::AtARequest}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.units == 1)
      ConnectUnits({1});
    else
      ConnectUnits({1, 2, 3});
    StartLogging(c.units);
    const auto logLines = [this] {
      QFile f(settings.filename);
      return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                         : QStringList();
    };
    bool lost = false;
    qsizetype linesBefore = 0;  // the log's lines when the device went
    const auto lose = [&] {
      if (lost) return;
      link.deviceError = EIO;
      lost = true;
      linesBefore = logLines().size();
    };
    int sent = 0;
    int plotted = 0;
    if (c.when == When::AtARequest)
      link.afterSend = [&] {
        if (++sent == 23) lose();
      };
    if (c.when == When::AfterThePassRead) {
      // The graphed value is the pass's last read of the connected unit.
      gGraphSlot = 1;
      graphVisible = true;
      live.hooks.PlotGraphValue = [&](const QVariant&) {
        if (++plotted == 6) lose();
      };
    }
    timers.RunFor(5500);
    if (c.when == When::BetweenPasses) lose();
    timers.RunFor(5000);
    link.afterSend = nullptr;
    live.hooks.PlotGraphValue = nullptr;
    graphVisible = false;
    ASSERT_TRUE(lost);

    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains("Lost COM1")) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().endsWith("The log ends here.")) << lines.last().toStdString();
    for (const QString& line : lines.mid(linesBefore)) EXPECT_FALSE(line.contains("998.25")) << line.toStdString();
    EXPECT_GE(Records().size(), 5u);

    // The loss is named once, before the display's end or with it.
    QStringList texts;
    for (const auto& m : dialogs.messages) texts << m.text;
    EXPECT_EQ(texts.filter("Lost COM1").size(), 1) << texts.join("\n").toStdString();
    EXPECT_EQ(texts.filter("Live display ABORTED.").size(), 1) << texts.join("\n").toStdString();
    const auto named = std::ranges::find_if(texts, [](const QString& t) { return t.contains("Lost COM1"); });
    const auto ended = std::ranges::find_if(texts, [](const QString& t) { return t.contains("Live display ABORTED."); });
    EXPECT_LE(named - texts.begin(), ended - texts.begin()) << texts.join("\n").toStdString();

    EXPECT_FALSE(gDataLoggingLiveActive);
    EXPECT_TRUE(live.form.startEnabled);
    EXPECT_FALSE(live.form.stopEnabled);
    for (int s = 0; s < kLiveSlots; ++s) EXPECT_TRUE(live.form.value[s].isEmpty()) << s;
    for (int i = 0; i < kGauges; ++i) EXPECT_EQ(live.form.gaugePercent[i], LiveDisplayForm::kNoNeedle) << i;

    link.deviceError = 0;
    gCommsManager().ClosePort();
    QFile::remove(settings.filename);
    dialogs.messages.clear();
    dialogs.notices.clear();
  }
}

// The only unit of a one-second log is silent for 30 s: every second of the
// silence has its record, and its values are logged again within 2 s of its
// first answer, however long the silence was.
TEST_F(LiveOnTheLineTest, AfterALongSilenceTheOnlyUnitIsLoggedAgainWithinTwoSecondsOfItsFirstAnswer) {
  for (const int silentSeconds : {30, 60}) {
    SCOPED_TRACE(silentSeconds);
    ConnectUnits({1});
    StartLogging(1);
    dialogs.whileMessageOpen = [this] { timers.RunFor(1000); };
    const QTime start = clock.Now().time();
    timers.RunFor(10000);
    sim.SetSilent(1, true);
    timers.RunFor(1000LL * silentSeconds);
    sim.SetSilent(1, false);
    QTime firstAnswer;
    link.afterSend = [&] {
      if (firstAnswer.isNull()) firstAnswer = clock.Now().time();
    };
    timers.RunFor(20000);
    link.afterSend = nullptr;
    dialogs.whileMessageOpen = nullptr;

    const std::vector<LogRecord> records = Records();
    EXPECT_LE(LongestGapSeconds(records, start), 2);
    EXPECT_GE(records.size(), static_cast<size_t>(10 + silentSeconds + 20 - 3));
    ASSERT_FALSE(firstAnswer.isNull());
    const auto again = std::ranges::find_if(records, [&](const LogRecord& r) {
      return r.time > firstAnswer && r.exceptions == 0;
    });
    ASSERT_NE(again, records.end());
    EXPECT_LE(firstAnswer.msecsTo(again->time), 2000) << again->line.toStdString();
    for (auto r = again; r != records.end(); ++r) EXPECT_EQ(r->exceptions, 0) << r->line.toStdString();
    live.Stop();
    gCommsManager().ClosePort();
    QFile::remove(settings.filename);
    dialogs.notices.clear();
    dialogs.messages.clear();
  }
}

// The only unit of a one-second log is silent for 30 s and nobody closes the
// notice that names it: it is the one box of the silence, it is gone when the
// first background tick after the unit's first answer begins, the records
// from then on hold the unit's values, and the next loss is named again.
TEST_F(LiveOnTheLineTest, TheNoticeOfASilentUnitGoesByTheTickAfterItsFirstAnswer) {
  ConnectUnits({1});
  StartLogging(1);
  timers.RunFor(10000);
  sim.SetSilent(1, true);
  timers.RunFor(5000);
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_EQ(dialogs.notices[0].title, "Communications Error");
  EXPECT_EQ(Msg::Icon(dialogs.notices[0].style), Msg::Exclamation);
  EXPECT_TRUE(dialogs.notices[0].text.startsWith("No reply from the unit at address 1 on COM1"))
      << dialogs.notices[0].text.toStdString();
  dialogs.noticeShowing = true;
  timers.RunFor(25000);
  EXPECT_EQ(dialogs.notices.size(), 1);
  EXPECT_TRUE(dialogs.closedNotices.isEmpty());

  sim.SetSilent(1, false);
  // The first request after the silence is answered within a few
  // milliseconds; it is the probe's, whose reply is looked for later.
  qint64 firstAnswerMs = -1;
  link.afterSend = [&] {
    if (firstAnswerMs < 0) firstAnswerMs = clock.MonotonicMs() + 1;
  };
  // The first tick to begin after that answer, and whether the notice was up then.
  QTime tickAfterTheAnswer;
  bool upThen = true;
  beforePass = [&] {
    if (firstAnswerMs < 0 || clock.MonotonicMs() < firstAnswerMs || tickAfterTheAnswer.isValid()) return;
    tickAfterTheAnswer = clock.Now().time();
    upThen = dialogs.noticeShowing;
  };
  timers.RunFor(20000);
  link.afterSend = nullptr;
  beforePass = nullptr;

  ASSERT_TRUE(tickAfterTheAnswer.isValid());
  EXPECT_FALSE(upThen) << "up at " << tickAfterTheAnswer.toString("hh:mm:ss.zzz").toStdString();
  EXPECT_EQ(dialogs.closedNotices, QList<int>{1});
  const std::vector<LogRecord> records = Records();
  const auto after = std::ranges::find_if(records, [&](const LogRecord& r) { return r.time > tickAfterTheAnswer; });
  ASSERT_NE(after, records.end());
  for (auto r = after; r != records.end(); ++r) {
    EXPECT_EQ(r->exceptions, 0) << r->line.toStdString();
    EXPECT_TRUE(r->line.contains("998.25")) << r->line.toStdString();
  }

  sim.SetSilent(1, true);
  timers.RunFor(10000);
  ASSERT_EQ(dialogs.notices.size(), 2) << "the new loss is named";
  EXPECT_EQ(dialogs.notices[1].text, dialogs.notices[0].text);
}

// Unit 2's notice is up when unit 3 goes silent and comes back: unit 2's
// notice stays, and no second box comes over it; it goes when unit 2 answers.
TEST_F(LiveOnTheLineTest, TheNoticeOfASilentUnitStaysWhenAnotherUnitAnswersAgain) {
  ConnectUnits({1, 2, 3});
  StartLogging(3);
  timers.RunFor(5000);
  sim.SetSilent(2, true);
  timers.RunFor(5000);
  ASSERT_EQ(dialogs.notices.size(), 1);
  ASSERT_TRUE(dialogs.notices[0].text.startsWith("No reply from the unit at address 2 on COM1"))
      << dialogs.notices[0].text.toStdString();
  dialogs.noticeShowing = true;
  sim.SetSilent(3, true);
  timers.RunFor(10000);
  sim.SetSilent(3, false);
  timers.RunFor(10000);
  EXPECT_EQ(dialogs.notices.size(), 1);
  EXPECT_TRUE(dialogs.closedNotices.isEmpty());
  EXPECT_TRUE(dialogs.noticeShowing);

  sim.SetSilent(2, false);
  timers.RunFor(10000);
  EXPECT_EQ(dialogs.closedNotices, QList<int>{1});
  EXPECT_EQ(dialogs.notices.size(), 1);
}

// One request of a background pass goes unanswered, garbled or cut short,
// wherever in the second the timers tick: the record of that pass has
// "<Exception>" for that unit's values, no other record lacks a value, no
// interval goes without its one record, and the unit never counts as silent.
TEST_F(LiveOnTheLineTest, OneMissedReplyCostsOneRecordsValuesOfThatUnit) {
  using Fault = InstrumentSim::FaultKind;
  const struct {
    const char* name;
    int units;
    uint8_t missed;
    Fault fault;
  } cases[] = {{"one unit, no reply", 1, 1, Fault::Silence},
               {"one unit, bad CRC", 1, 1, Fault::BadCrc},
               {"one unit, cut short", 1, 1, Fault::Truncated},
               {"three units, no reply from the first", 3, 1, Fault::Silence},
               {"three units, no reply from the second", 3, 2, Fault::Silence},
               {"three units, no reply from the third", 3, 3, Fault::Silence}};
  for (const auto& c : cases) {
    for (const int phaseMs : {0, 250, 500, 750, 950}) {
      SCOPED_TRACE(QStringLiteral("%1, ticks %2 ms after the second").arg(c.name).arg(phaseMs).toStdString());
      StartStampedLog(c.units, phaseMs);
      timers.RunFor(10000);
      MissOne(c.missed, c.fault);
      timers.RunFor(10000);
      const std::vector<LogRecord> records = Records();

      std::vector<size_t> lacking;
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i].exceptions > 0) lacking.push_back(i);
      ASSERT_EQ(lacking.size(), 1u) << Listed(records);
      const std::vector<std::array<QString, 2>> values = Values(records[lacking[0]], c.units);
      for (int u = 0; u < c.units; ++u)
        for (const QString& v : values[u]) EXPECT_EQ(v.isEmpty(), u + 1 == c.missed) << Listed(records);
      EXPECT_LT(lacking[0] + 1, records.size()) << "the next second's record";
      EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList()) << Listed(records);
      EXPECT_EQ(OlderThanTheirInterval(records, c.units), QStringList());
      EXPECT_TRUE(dialogs.notices.isEmpty());
      EXPECT_TRUE(gCommsManager().IsAnswering(c.missed));

      EndStampedLog();
    }
  }
}

// The reads that wait to find a unit silent run past their interval's end,
// wherever in the second the timers tick: each interval still has its one
// record, and no record holds a value asked for before its interval began
// (the silent unit's last good values among them); the units that answer
// lack their values in no more than the records of the passes that waited.
TEST_F(LiveOnTheLineTest, EveryIntervalOfASilenceHasItsRecordAndNoRecordAnOlderValue) {
  // Two units silent at once make a pass's reads run past a whole interval:
  // that interval's record must not hold the value the pass read before it.
  const struct {
    const char* name;
    int units;
    std::vector<uint8_t> silent;
  } cases[] = {{"the only unit silent", 1, {1}},
               {"the second of three units silent", 3, {2}},
               {"the last two of three units silent", 3, {2, 3}}};
  for (const auto& c : cases) {
    for (const int phaseMs : {0, 500, 950}) {
      SCOPED_TRACE(QStringLiteral("%1, ticks %2 ms after the second").arg(c.name).arg(phaseMs).toStdString());
      StartStampedLog(c.units, phaseMs);
      timers.RunFor(5000);
      for (const uint8_t s : c.silent) sim.SetSilent(s, true);
      timers.RunFor(15000);
      for (const uint8_t s : c.silent) sim.SetSilent(s, false);
      timers.RunFor(10000);

      const std::vector<LogRecord> records = Records();
      EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList()) << Listed(records);
      EXPECT_EQ(OlderThanTheirInterval(records, c.units).join("\n").toStdString(), "") << Listed(records);
      int othersLacking = 0;
      for (const LogRecord& r : records) {
        const std::vector<std::array<QString, 2>> values = Values(r, c.units);
        for (int u = 0; u < c.units; ++u)
          if (!std::ranges::count(c.silent, u + 1) && values[u][0].isEmpty()) ++othersLacking;
      }
      EXPECT_LE(othersLacking, CCommsManager::kSilentPasses) << Listed(records);

      EndStampedLog();
    }
  }
}

// A unit whose every reply is 1.2 s late, wherever in the second the timers
// tick: a pass takes over a second, so its reads begin at every moment of the
// second, now and then a few milliseconds after a whole second, where the
// record of the second before was written as that second began. Every
// interval of the log still has its one record, and none holds a value asked
// for before its interval began.
TEST_F(LiveOnTheLineTest, EveryIntervalOfASlowUnitsLogHasItsRecordWhereverItsReadsBegin) {
  for (int phaseMs = 0; phaseMs < 1000; phaseMs += 10) {
    SCOPED_TRACE(QStringLiteral("ticks %1 ms after the second").arg(phaseMs).toStdString());
    StartStampedLog(1, phaseMs);
    sim.SetSlow(1200);
    timers.RunFor(60000);
    const std::vector<LogRecord> records = Records();
    EXPECT_GE(records.size(), 58u);
    EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList()) << Listed(records);
    EXPECT_EQ(OlderThanTheirInterval(records, 1).join("\n").toStdString(), "") << Listed(records);
    sim.SetSlow(0);
    EndStampedLog();
  }
}

// A standard densitometer logged once a second with line density,
// temperature, referred density 2 (288, alone between registers the type
// lacks) and the pickup level (264): a lost request of 264, while the unit
// answers the pass's other reads, costs 264's value in one record; one of
// 288 costs 288's own column alone for as long as its reply stays owed; the
// others are logged all the while. And after a
// silence of 30 s, 288 is logged again with the others.
TEST_F(LiveOnTheLineTest, ALostReplyCostsOneRecordThenOnlyItsOwnColumn) {
  constexpr int16_t kLone = 288;
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  ConnectUnits({1});
  InstrumentSim::Identity identity;
  identity.unitType = kUnitTR21Standard;
  GiveTypeGaps(sim, 1, identity);
  const int16_t regs[] = {257, 259, kLone, 264};
  for (int k = 0; k < 4; ++k) {
    live.form.quantity[k] = QStringLiteral("Q%1").arg(k);
    Choose(k, QStringLiteral("Q%1").arg(k), regs[k]);
    SetFloat(1, regs[k], 100.0f + static_cast<float>(k));
  }
  responders = {"1"};
  settings.logToFile = true;
  settings.filename = dir.filePath("live.txt");
  settings.secs = "1";
  live.Start();
  ASSERT_TRUE(gDataLoggingLiveActive);
  // The columns without a value in each record from the `from`th.
  const auto missing = [this, &regs](size_t from) {
    std::vector<QString> out;
    const std::vector<LogRecord> records = Records();
    for (size_t i = from; i < records.size(); ++i) {
      const QStringList cells = records[i].line.split('\t');
      QString gaps;
      for (int k = 0; k < 4; ++k) gaps += cells.value(1 + k) == kExceptionText ? QString::number(regs[k]) + " " : "";
      out.push_back(gaps);
    }
    return out;
  };
  timers.RunFor(5000);
  ASSERT_GE(Records().size(), 3u);
  for (const QString& gaps : missing(0)) ASSERT_EQ(gaps, "") << Listed(Records());

  size_t from = Records().size();
  sim.QueueLostRequest(264);
  timers.RunFor(10000);
  std::vector<QString> gaps = missing(from);
  EXPECT_EQ(std::ranges::count(gaps, QStringLiteral("264 ")), 1) << Listed(Records());
  EXPECT_EQ(std::ranges::count(gaps, QString()), static_cast<long>(gaps.size()) - 1) << Listed(Records());

  from = Records().size();
  sim.QueueLostRequest(kLone);
  timers.RunFor(30000);
  gaps = missing(from);
  const auto lone = std::ranges::count(gaps, QStringLiteral("288 "));
  EXPECT_LE(lone, OwedReplies::kOwedMs / 1000 + 2) << Listed(Records());
  EXPECT_EQ(std::ranges::count(gaps, QString()) + lone, static_cast<long>(gaps.size())) << Listed(Records());
  EXPECT_EQ(gaps.back(), "") << "288 is logged again";

  sim.SetSilentFor(0);
  from = Records().size();
  sim.SetSilent(1, true);
  timers.RunFor(30000);
  sim.SetSilent(1, false);
  timers.RunFor(5000);
  gaps = missing(from);
  ASSERT_FALSE(gaps.empty());
  EXPECT_EQ(gaps.back(), "") << Listed(Records());
  EndStampedLog();
}

// A standard densitometer logged once a second, one request lost every
// 10 s, in turn one asking each given value: each loss costs its record, and
// only that. Line density and temperature (257 and 259, read in one request
// with 258 between them); and those with the PRT resistance and the pickup
// level (263 and 264, in a run 263-265 between registers the type lacks),
// where two of the reads' lengths may be owed at once.
TEST_F(LiveOnTheLineTest, LostRequestsCostOneRecordEachInShortRunsToo) {
  const struct {
    std::vector<int16_t> logged;
    std::vector<int16_t> lost;
  } cases[] = {{{257, 259}, {257, 259, 257, 259, 257, 259}},
               {{257, 259, 263, 264}, {264, 257, 263, 259, 264, 263}}};
  InstrumentSim::Identity identity;
  identity.unitType = kUnitTR21Standard;
  responders = {"1"};
  settings.logToFile = true;
  settings.secs = "1";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged.size());
    ConnectLogging(identity, c.logged);
    settings.filename = dir.filePath(QStringLiteral("live%1.txt").arg(c.logged.size()));
    live.Start();
    ASSERT_TRUE(gDataLoggingLiveActive);
    timers.RunFor(5000);
    ASSERT_GE(Records().size(), 3u);
    for (const int16_t lost : c.lost) {
      sim.QueueLostRequest(lost);
      timers.RunFor(10000);
    }
    const std::vector<LogRecord> records = Records();
    const auto lacking = std::ranges::count_if(records, [](const LogRecord& r) { return r.exceptions > 0; });
    EXPECT_EQ(lacking, static_cast<long>(c.lost.size())) << Listed(records);
    EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList()) << Listed(records);
    EndStampedLog();
  }
}

// A register that stopped answering and answers again is logged again,
// though the register beside it falls silent as it comes back: 263 silent
// for 30 s, then 264 silent instead (its silence is not taken for 263's),
// and 257 and 259 keep every record.
TEST_F(LiveOnTheLineTest, ARegisterThatAnswersAgainIsLoggedAgainBesideANewSilence) {
  StartLogBesideASilence(kUnitTR21Standard, {257, 259, 263, 264}, 263, QStringLiteral("switched.txt"));
  ASSERT_TRUE(gDataLoggingLiveActive);
  timers.RunFor(30000);
  SilenceMoves(263, 264);
  const QTime switched = clock.Now().time();
  timers.RunFor(60000);
  const std::vector<LogRecord> records = Records();
  long othersLost = 0;
  for (const LogRecord& r : records) {
    if (switched.secsTo(r.time) < 0) continue;
    const QStringList values = r.line.split('\t');
    // 264 answered before: its silence is asked in one shape at a time too,
    // so its passes keep their pace and the others their values.
    othersLost += values.value(1) == kExceptionText || values.value(2) == kExceptionText ? 1 : 0;
  }
  const auto [counted, valued] = ValuedFrom(records, switched, 25, 3);
  ASSERT_GT(counted, 30);
  EXPECT_GE(valued * 100, counted * 95) << Listed(records);
  EXPECT_EQ(othersLost, 0) << Listed(records);
  EndStampedLog();
}

// A register of a pair between gaps whose partner was singled out (silent
// while only it was logged, then never read again) falls silent and answers
// again: it is logged again once its silence's replies are no longer owed.
// The partner's old mark kept it from the pair's shape, and its own silence
// asked alone kept it from the one-register length until its values came,
// so it was never asked again.
TEST_F(LiveOnTheLineTest, ARegisterBesideAnOldSilenceIsLoggedAgainWhenItAnswers) {
  StartLogBesideASilence(kUnitVS31Quellmont, {259, 265, 296}, 295, QStringLiteral("pair.txt"));
  ASSERT_TRUE(gDataLoggingLiveActive);
  timers.RunFor(30000);
  SilenceMoves(295, 296);
  timers.RunFor(30000);
  sim.SetRegisterFault(296, {InstrumentSim::FaultKind::None});
  const QTime back = clock.Now().time();
  timers.RunFor(50000);
  const std::vector<LogRecord> records = Records();
  const auto [counted, valued] = ValuedFrom(records, back, 25, 3);
  ASSERT_GT(counted, 20);
  EXPECT_GE(valued * 100, counted * 95) << Listed(records);
  EndStampedLog();
}

// A logged unit with one register that never answers (every request that
// asks it goes unanswered), once a second for 70 s: from 10 s after Start
// every other logged register has its value in at least 95 % of the records,
// the records keep their pace (one a second), and the first comes within
// 5 s. The silent register's read is asked apart from the others; in a
// run of three between gaps (263 to 265) its silence holds the whole run's
// length, so the others are read in the shorter ones.
TEST_F(LiveOnTheLineTest, ARegisterThatNeverAnswersCostsALogOnlyItsOwnColumn) {
  const struct {
    int32_t unitType;
    std::vector<int16_t> logged;
    int16_t dead;
  } cases[] = {{kUnitTR21Standard, {8}, 9},
               {kUnitTR21Standard, {8, 9, 10}, 9},
               {kUnitTR21Standard, {9, 20}, 9},
               {kUnitTR21Standard, {263}, 264},
               {kUnitTR21Standard, {257, 259, 263, 264}, 264},
               {kUnitTR21Standard, {257, 259, 263, 264}, 259},
               {kUnitTR21Standard, {257, 259, 263, 264}, 263},
               {kUnitTR21Standard, {257, 259, 263, 264}, 257},
               {kUnitTR21Standard, {256, 257, 259}, 256},
               {kUnitVS31Quellmont, {139, 140, 141}, 140}};
  responders = {"1"};
  settings.logToFile = true;
  settings.secs = "1";
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("type %1, %2 silent, logging %3")
                     .arg(c.unitType)
                     .arg(c.dead)
                     .arg(c.logged.size())
                     .toStdString());
    InstrumentSim::Identity identity;
    identity.unitType = c.unitType;
    ConnectLogging(identity, c.logged);
    sim.SetRegisterFault(c.dead, {InstrumentSim::FaultKind::Silence});
    settings.filename = dir.filePath(QStringLiteral("dead%1.txt").arg(c.dead));
    const QTime start = clock.Now().time();
    live.Start();
    ASSERT_TRUE(gDataLoggingLiveActive);
    timers.RunFor(70000);
    const std::vector<LogRecord> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_LE(start.secsTo(records.front().time), 5);
    EXPECT_EQ(IntervalsWithoutOneRecord(records), QStringList()) << Listed(records);
    EXPECT_GE(records.size(), 68u) << Listed(records);
    const std::vector<bool> has = RegistersAnswered(DatabaseMapOf(c.unitType));
    for (size_t k = 0; k < c.logged.size(); ++k) {
      if (c.logged[k] == c.dead || !has[static_cast<size_t>(c.logged[k])]) continue;  // 139: type 5 lacks it
      long counted = 0;
      long valued = 0;
      for (const LogRecord& r : records) {
        if (start.secsTo(r.time) < 10) continue;
        ++counted;
        valued += r.line.split('\t').value(1 + static_cast<int>(k)) != kExceptionText ? 1 : 0;
      }
      EXPECT_GE(valued * 100, counted * 95) << "register " << c.logged[k] << "\n" << Listed(records);
    }
    EXPECT_TRUE(dialogs.messages.empty()) << "no box holds the log";
    EndStampedLog();
  }
}
