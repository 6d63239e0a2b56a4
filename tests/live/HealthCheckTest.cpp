// The health-check run against a scripted device, window and dump window.
#include "live/HealthCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <cerrno>

#include "base/Codes.h"
#include "base/Globals.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "live/DiagnosticsFixture.h"
#include "live/HealthCheckFakes.h"
#include "support/FakeClock.h"
#include "support/InstrumentSim.h"
#include "support/QtPrinters.h"
#include "support/SimSerialLink.h"

using HealthCheck::Label;

namespace {

// Fills samples in list order, then pads the rest with the first entry, so {x, y, z} gives x, y,
// z, x, x, and so on; a leading invalid value pads with invalid values.
HealthCheck::Samples FromFloats(std::initializer_list<QVariant> values) {
  HealthCheck::Samples s;
  size_t i = 0;
  for (const QVariant& v : values) s[i++] = v;
  for (; i < s.size(); ++i) s[i] = s[0];
  return s;
}

// Half the spread of the valid samples: 12.345 to 12.347 spreads 0.002, half is 0.001, shown as
// "1" for the time period (thousandths) and "0.00" for temperature. A spread of 0.0009 halves to
// 0.00045, under one half of a thousandth, so it shows "0". 20.10 to 20.24 gives 0.07, so "70" and
// "0.07". When no sample is valid, both texts come back empty.
TEST(HealthCheckStability, HalfTheSpreadRoundedHalfUp) {
  struct Case {
    HealthCheck::Samples samples;
    QString timePeriod;
    QString temperature;
  };
  const Case cases[] = {
      {FromFloats({12.345f, 12.347f, 12.346f}), "1", "0.00"},
      {FromFloats({12.3450f, 12.3459f}), "0", "0.00"},
      {FromFloats({20.10f, 20.24f, 20.17f}), "70", "0.07"},
      // A failed sample takes no part, even the first.
      {FromFloats({QVariant(), 12.345f, 12.347f}), "1", "0.00"},
      {FromFloats({QVariant()}), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HealthCheck::TimePeriodStability(c.samples), c.timePeriod);
    EXPECT_EQ(HealthCheck::TemperatureStability(c.samples), c.temperature);
  }
}

// The result is empty when the last three arguments are all zero, or when the third and fourth are
// zero; otherwise it holds the check value, such as 500.0 at 20.0 with factors 1, 2, 3.
TEST(HealthCheckAirPoint, FormulaAndZeroDenominator) {
  EXPECT_DOUBLE_EQ(*HealthCheck::AirPointCheck(500.0, 20.0, 1.0, 2.0, 3.0), 500.0);
  EXPECT_DOUBLE_EQ(*HealthCheck::AirPointCheck(500.0, 30.0, 1000.0, 0.0, 2.0), 500.02);
  EXPECT_FALSE(HealthCheck::AirPointCheck(500.0, 25.0, 0.0, 0.0, 0.0));
  EXPECT_FALSE(HealthCheck::AirPointCheck(500.0, 25.0, 0.0, 0.0, 7.0));
}

class HealthCheckRunTest : public DiagnosticsDbTest {
 protected:
  void SetUp() override {
    DiagnosticsDbTest::SetUp();
    clock.SetRealWaitCap(1);
    // Register values the fake device returns. defaults keeps a copy so a case can start from it
    // again after overriding some registers.
    values = {{256, 1},      {286, 12.345f}, {287, 13.5f},  {261, 14.25f}, {259, 20.0f}, {5, 32},
              {264, 123.4f}, {265, 4567.8f}, {257, 1.25f}, {129, 1000.0f}, {130, 0.0f}, {132, 2.0f}};
    defaults = values;
    // Records every read in order. On the abortOnRead-th read of abortOnRegister it raises the
    // global abort flag before returning. A register not in the map gives an invalid QVariant,
    // which the run treats as a failed read.
    device.read = [this](int16_t reg) {
      reads << reg;
      if (reg == abortOnRegister && reads.count(reg) == abortOnRead) gAbortRequested = true;
      return values.value(reg);
    };
    // Counts measurements so tests can tell whether Q came from a measurement or from elsewhere.
    device.measureQ = [this] {
      ++measurements;
      return q;
    };
  }
  void TearDown() override {
    // Clears the abort flag so a test that aborted cannot leave the next one starting aborted.
    gAbortRequested = false;
    DiagnosticsDbTest::TearDown();
  }

  // Runs the check with a report callback that records the file it is given and returns
  // reportWritten. Then it checks what every run must restore: the OK caption, the released dump,
  // cleared abort flags, no run in progress and a blank status.
  void Run() {
    HealthCheck::PerformHealthCheck(view, dump, device, [this](const QString& file) {
      reportedTo << file;
      return reportWritten;
    });
    EXPECT_EQ(view.ok, "OK");
    EXPECT_TRUE(dump.released);
    EXPECT_FALSE(gAbortRequested);
    EXPECT_FALSE(gAbortableOperation);
    EXPECT_FALSE(HealthCheck::Running());
    EXPECT_EQ(view.status, "");
  }
  QStringList Titles() const {
    QStringList t;
    for (const MessageRequest& m : dialogs.messages) t << m.title;
    return t;
  }
  // Joined with '|', so an empty result means no message at all.
  QString Texts() const {
    QStringList t;
    for (const MessageRequest& m : dialogs.messages) t << m.text;
    return t.join('|');
  }

  FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
  QMap<int16_t, QVariant> values;
  QMap<int16_t, QVariant> defaults;
  QList<int16_t> reads;
  int16_t abortOnRegister = -1;
  int abortOnRead = 0;
  float q = 321.0f;
  int measurements = 0;
  bool reportWritten = true;
  QStringList reportedTo;
  HealthCheck::Device device;
  FakeView view;
  FakeDump dump;
};

// With register 256 at 0 only that register is read. One General Error follows, the Pickup caption
// is emptied and the dump is never prepared.
TEST_F(HealthCheckRunTest, NotInLockReadsNothingMore) {
  Unit(kUnitTR21MediumQ, 110);
  values[256] = 0;
  view.captions[Label::Pickup] = "old";
  Run();
  EXPECT_EQ(reads, QList<int16_t>{256});
  EXPECT_EQ(Titles(), QStringList{"General Error"});
  EXPECT_EQ(view.captions[Label::Pickup], "");
  EXPECT_FALSE(dump.prepared);
}

TEST_F(HealthCheckRunTest, PeriodsReadByUnitType) {
  struct Case {
    int32_t unitType;
    bool twoPeriods;
  };
  // Each case answers No to the dump question. Two-period types read registers 286 and 287
  // twenty-one times each (one displayed reading plus twenty samples), the others read 261
  // instead; 259 is always read twenty-one times.
  for (const Case c : {Case{kUnitLegacy, false}, Case{kUnitTR21Standard, false}, Case{kUnitTR21MediumQ, true},
                       Case{kUnitVS31Dynamic, true}, Case{kUnitVS31Quellmont, true}, Case{kUnitFQ11, false}}) {
    SCOPED_TRACE(c.unitType);
    Unit(c.unitType, 110);
    reads.clear();
    dialogs.AnswerMessage(Msg::No);
    Run();
    EXPECT_EQ(reads.count(286), c.twoPeriods ? 21 : 0);
    EXPECT_EQ(reads.count(287), c.twoPeriods ? 21 : 0);
    EXPECT_EQ(reads.count(261), c.twoPeriods ? 0 : 21);
    EXPECT_EQ(reads.count(259), 21);
    // The TimePeriod caption shows 287's value (13.5) on two-period units and 261's (14.25)
    // otherwise.
    EXPECT_EQ(view.captions[Label::TimePeriod], c.twoPeriods ? "13.5" : "14.25");
  }
}

TEST_F(HealthCheckRunTest, SamplesAreASecondApart) {
  Unit(kUnitTR21Standard, 110);
  dialogs.AnswerMessage(Msg::No);
  const QDateTime start = clock.Now();
  Run();
  // Two series of 20 samples, each followed by its wait.
  EXPECT_GE(start.secsTo(clock.Now()), 40);
  // The window allows a little slack over the 40 waited seconds.
  EXPECT_LT(start.secsTo(clock.Now()), 43);
  EXPECT_TRUE(view.statuses.contains("   Reading time period (20 of 20) ..."));
  EXPECT_TRUE(view.statuses.contains("   Reading temperature (1 of 20) ..."));
}

TEST_F(HealthCheckRunTest, ResultsAndAirPointCheck) {
  Unit(kUnitTR21Standard, 110);
  // With every sample alike, both stabilities are zero.
  values[5] = 33;  // °F
  values[259] = 68.0f;
  dialogs.AnswerMessage(Msg::No);
  Run();
  EXPECT_EQ(view.captions[Label::Temperature], "68");
  EXPECT_EQ(view.captions[Label::TempUnits], "°F");
  EXPECT_EQ(view.captions[Label::TPstab], "0");
  EXPECT_EQ(view.captions[Label::TempStab], "0.00");
  EXPECT_EQ(view.captions[Label::Pickup], "123.4");
  EXPECT_EQ(view.captions[Label::Q], "321");
  EXPECT_EQ(view.captions[Label::AirDensity], "1.25");
  // 68 °F is 20 °C: the check equals the time period.
  EXPECT_EQ(view.captions[Label::AirCheck], "14.25");
  EXPECT_EQ(measurements, 1);
  // One results message, then one completion message. No report callback runs, because the dump
  // was declined.
  EXPECT_EQ(Titles(), (QStringList{"Health Check Results", "Information"}));
  EXPECT_EQ(dialogs.LastMessage().text, "Health check complete.");
  EXPECT_TRUE(reportedTo.isEmpty());
}

TEST_F(HealthCheckRunTest, AirPointCheckFailures) {
  struct Case {
    const char* name;
    QMap<int16_t, QVariant> values;
    const char* text;
  };
  const Case cases[] = {
      {"all factors zero", {{129, 0.0f}, {130, 0.0f}, {132, 0.0f}}, "bad data (one or more KFactors are zero)"},
      {"K1 and K2 zero", {{129, 0.0f}, {130, 0.0f}, {132, 5.0f}}, "bad data"},
      {"K2 unreadable", {{130, QVariant()}}, "could not be read"},
      {"time period unreadable", {{261, QVariant()}}, "could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit(kUnitTR21Standard, 110);
    // Each case starts from the default registers and overrides only its own. OK answers the
    // Calculation Failure message and No answers the dump question.
    values = defaults;
    for (auto it = c.values.begin(); it != c.values.end(); ++it) values[it.key()] = it.value();
    dialogs.messages.clear();
    dialogs.AnswerMessage(Msg::OK);
    dialogs.AnswerMessage(Msg::No);
    Run();
    EXPECT_EQ(view.captions[Label::AirCheck], "FAILED");
    ASSERT_GE(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].title, "Calculation Failure");
    EXPECT_TRUE(dialogs.messages[0].text.contains(c.text)) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[1].title, "Health Check Results");
  }
}

TEST_F(HealthCheckRunTest, DynamicViscometerHasNoAirCheck) {
  Unit(kUnitVS31Dynamic, 110);
  dialogs.AnswerMessage(Msg::No);
  Run();
  // None of these registers is read on this unit type, and Q is neither measured nor shown.
  for (int16_t reg : {257, 129, 130, 132, 265}) EXPECT_FALSE(reads.contains(reg)) << reg;
  EXPECT_EQ(measurements, 0);
  EXPECT_EQ(view.captions[Label::Q], "");
  EXPECT_EQ(Titles().first(), "Health Check Results");
}

// In simulation, Q is taken from register 265 and air density shows 1.23 although register 257
// holds 1.25, with no measurement.
TEST_F(HealthCheckRunTest, SimulationTakesQFromItsRegisterAndAirAt123) {
  Unit(kUnitTR21MediumQ, 110);
  Simulate();
  dialogs.AnswerMessage(Msg::No);
  Run();
  EXPECT_EQ(view.captions[Label::Q], "4567.8");
  EXPECT_EQ(view.captions[Label::AirDensity], "1.23");
  EXPECT_EQ(measurements, 0);
}

TEST_F(HealthCheckRunTest, MeasurementFailureShowsFailed) {
  Unit(kUnitTR21MediumQ, 110);
  // A measured Q of zero is shown as FAILED.
  q = 0;
  dialogs.AnswerMessage(Msg::No);
  Run();
  EXPECT_EQ(view.captions[Label::Q], "FAILED");
}

TEST_F(HealthCheckRunTest, AbortDuringTheFifthSampleOfA) {
  Unit(kUnitTR21MediumQ, 110);
  abortOnRegister = 286;
  abortOnRead = 6;  // the display reading, then samples 1 to 5
  // No answer is queued: the run stops before asking about the dump, and only the aborted message
  // appears.
  Run();
  EXPECT_EQ(reads.count(286), 6);
  EXPECT_FALSE(reads.contains(287));
  EXPECT_EQ(Texts(), "Health check aborted.");
}

// The serial device vanishes during the run: its own notice names that and
// stops the run, which adds no message of its own.
TEST_F(HealthCheckRunTest, AVanishedDeviceEndsTheRunWithoutAMessageOfItsOwn) {
  Unit(kUnitTR21MediumQ, 110);
  InstrumentSim sim;
  sim.AddSlave(1);
  SimSerialLink link{sim, clock};
  CCommsManager& comms = gCommsManager();
  comms.SetControlProvider([&link] { return &link; });
  ASSERT_TRUE(comms.OpenPort(1));
  // The first two reads use the map. From the third on, each read fails the link and goes through
  // the real comms manager, so the device-gone state comes from the comms path.
  device.read = [&](int16_t reg) {
    reads << reg;
    if (reads.size() < 3) return values.value(reg);
    link.deviceError = EIO;  // pulled under this read
    CCommsManager::ValueArray value{0};
    comms.ReadRegisters(1, reg, 1, value, true);
    gAbortRequested = true;  // as the notice's observer stops the long operation
    return QVariant();
  };
  Run();
  // The comms manager records the loss, and the run adds no message at all.
  EXPECT_TRUE(comms.DeviceGone());
  EXPECT_EQ(Texts(), "");
  comms.ClosePort();
  comms.SetControlProvider(nullptr);
}

TEST_F(HealthCheckRunTest, DumpThenReport) {
  Unit(kUnitTR21Standard, 110);
  // Yes starts the dump. The report callback gets the dump's FileName, and the completion text
  // names its absolute path with native separators.
  dialogs.AnswerMessage(Msg::Yes);
  Run();
  EXPECT_TRUE(dump.prepared);
  EXPECT_TRUE(dump.hidden);
  EXPECT_EQ(reportedTo, QStringList{"dump.txt"});
  EXPECT_TRUE(view.statuses.contains("   Performing dump..."));
  EXPECT_TRUE(view.statuses.contains("   Adding health check..."));
  EXPECT_EQ(dialogs.LastMessage().text,
            "Health check complete. The report is at the start of the file " +
                QDir::toNativeSeparators(QFileInfo("dump.txt").absoluteFilePath()) + ".");
}

TEST_F(HealthCheckRunTest, NoCompletionWhenTheReportWasNotWritten) {
  Unit(kUnitTR21Standard, 110);
  // The callback still runs once, but a report that was not written gives no completion message.
  reportWritten = false;
  dialogs.AnswerMessage(Msg::Yes);
  Run();
  EXPECT_EQ(reportedTo.size(), 1);
  EXPECT_FALSE(Texts().contains("Health check complete"));
}

// A stop while the run waits for the dump, or a dump that ends because it
// was stopped (ABORT ends it as a whole one ends): the run ends as aborted,
// and no report goes into a cut-short file.
TEST_F(HealthCheckRunTest, AbortWhileWaitingForTheDumpOrDuringIt) {
  const struct {
    const char* name;
    int endAtPoll, abortAtPoll;
  } cases[] = {{"while waiting", 0, 4}, {"the dump stopped", 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unit(kUnitTR21Standard, 110);
    // A fresh FakeDump resets the poll count and the recorded flags for each case.
    dump = FakeDump{};
    dump.endAtPoll = c.endAtPoll;
    dump.abortAtPoll = c.abortAtPoll;
    reportedTo.clear();
    dialogs.messages.clear();
    dialogs.AnswerMessage(Msg::Yes);
    Run();
    EXPECT_TRUE(dump.hidden);
    EXPECT_TRUE(reportedTo.isEmpty());
    EXPECT_FALSE(Texts().contains("Health check complete"));
    EXPECT_EQ(dialogs.LastMessage().text, "Health check aborted.");
  }
}

}  // namespace
