// The health-check report in front of a register dump.
#include "live/HealthCheckReport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/Codes.h"
#include "base/Globals.h"
#include "device/ConnectedUnit.h"
#include "live/HealthCheckFakes.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

using HealthCheck::Label;

namespace {

// A failed open ends only this helper, since gtest's ASSERT returns from the function it is in;
// the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class HealthCheckReportTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // PrependHealthCheckReport is given this view and the series below, so changing any caption or
    // sample means the golden files no longer match byte for byte.
    view.captions = {{Label::TimePeriodA, "1234.568"}, {Label::TPAStab, "3"},     {Label::TimePeriod, "2345.679"},
                     {Label::TPstab, "12"},            {Label::Temperature, "21.50"}, {Label::TempUnits, "°C"},
                     {Label::TempStab, "0.05"},        {Label::Pickup, "85.20"},   {Label::Q, "9876"},
                     {Label::AirDensity, "1.23"},      {Label::AirCheck, "2345.601"}};
    // Small repeating offsets give each series a spread: a cycles 1234.567, 1234.568, 1234.569; b
    // steps by 0.002 over four values; t alternates 21.50 and 21.51.
    for (size_t i = 0; i < HealthCheck::kSamples; ++i) {
      series.a[i] = 1234.567f + 0.001f * static_cast<float>(i % 3);
      series.b[i] = 2345.678f + 0.002f * static_cast<float>(i % 4);
      series.t[i] = 21.5f + 0.01f * static_cast<float>(i % 2);
    }
    series.b[7] = QVariant();  // a failed sample
    dump = dir.filePath("unit.txt");
  }
  void TearDown() override {
    gConnectedUnit().SetUnitType(kUnitNone);
    IsolatedTest::TearDown();
  }

  // The file after the report was put in front of `content`, checked against
  // the golden file.
  void ExpectGolden(const QByteArray& content, const char* golden) {
    WriteAll(dump, content);
    // An ASSERT here returns from ExpectGolden only, skipping the byte comparison but not the rest
    // of the calling test.
    ASSERT_TRUE(PrependHealthCheckReport(dump, view, series));
    const QByteArray actual = FileBytes(dump);
    const QString goldenPath = QStringLiteral(VARNEL_SOURCE_DIR "/tests/data/healthcheck/") + golden;
    const QByteArray expected = FileBytes(goldenPath);
    // On a mismatch the actual bytes go to the temp folder under the golden file's name, ready to
    // diff against it or to copy over it.
    if (actual != expected) WriteAll(QDir::temp().filePath(QLatin1String(golden)), actual);
    EXPECT_EQ(actual, expected) << "actual written to " << QDir::temp().filePath(golden).toStdString();
    // A report that succeeds must show no dialog.
    EXPECT_TRUE(dialogs.messages.isEmpty());
  }

  QTemporaryDir dir;
  QString dump;
  FakeView view;
  HealthCheck::Series series;
  ScriptedDialogs dialogs;
};

// Two dumps whose first lines differ: one has a tab-separated header with a date field, the other
// a bare title; both use CRLF endings.
const QByteArray kDatedDump =
    "\t\tVarnel Register Dump\t\tDate: 04/03/2026  10:15:00\r\n\r\nSerial number\t123456\r\nRegister 0\t7\r\n";
const QByteArray kUndatedDump = "RAW REGISTER DUMP\r\n0\t00000007\r\n1\t00000000\r\n";

TEST_F(HealthCheckReportTest, TwoPeriodUnitWithDatedDump) {
  gConnectedUnit().SetUnitType(kUnitTR21MediumQ);
  ExpectGolden(kDatedDump, "two_period.txt");
}

TEST_F(HealthCheckReportTest, OnePeriodUnitWithUndatedDump) {
  gConnectedUnit().SetUnitType(kUnitFQ11);
  ExpectGolden(kUndatedDump, "one_period.txt");
}

TEST_F(HealthCheckReportTest, DynamicViscometerHasNoQOrAirLines) {
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);
  // A dump saved with bare line feeds reads the same.
  QByteArray lf = kDatedDump;
  lf.replace("\r\n", "\n");
  ExpectGolden(lf, "dynamic.txt");
}

TEST_F(HealthCheckReportTest, FailureLeavesTheDumpAsItWas) {
  gConnectedUnit().SetUnitType(kUnitFQ11);
  // A path inside a folder that does not exist: the call fails, creates nothing and shows exactly
  // one File Error message.
  const QString missing = dir.filePath("gone/unit.txt");
  EXPECT_FALSE(PrependHealthCheckReport(missing, view, series));
  EXPECT_FALSE(QFile::exists(missing));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");

  // A dump whose folder takes no new file: written nowhere, left whole.
  WriteAll(dump, kUndatedDump);
  // Drops write permission on the folder. Some systems or accounts still allow writing, so the
  // probe file decides whether the checks below can run at all.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  QFile probe(dir.filePath("probe"));
  const bool folderWritable = probe.open(QIODevice::WriteOnly);
  if (!folderWritable) {
    EXPECT_FALSE(PrependHealthCheckReport(dump, view, series));
    EXPECT_EQ(FileBytes(dump), kUndatedDump);
    // Two because the missing-path failure above already added one message.
    EXPECT_EQ(dialogs.messages.size(), 2);
  }
  // Restores write permission so the temporary folder can be removed afterwards.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
