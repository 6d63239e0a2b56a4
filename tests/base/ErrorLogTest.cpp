/*
 * Tests the error log that LogError appends to at gErrorLogPath, which SetUp points into the
 * test's program folder. The same file also checks the start values of the globals. Log() reads
 * the file back raw and gives a marker when it does not exist, so line endings and timestamps are
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "device/ConnectedUnit.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

namespace {
class ErrorLogTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
  }
  QByteArray Log() {
    QFile f(gErrorLogPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};
}  // namespace

TEST_F(ErrorLogTest, AppendsLinesInOrderWithCrLf) {
  LogError("first");
  LogError("second");
  EXPECT_EQ(Log(), "first\r\nsecond\r\n");
  ClearErrorLog();
  EXPECT_EQ(Log(), "");
}

TEST_F(ErrorLogTest, TimestampAtNoonHasTenDigits) {
  FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
  LogError("msg", true);
  // Noon is 12 * 3600 * 1000 = 43,200,000 milliseconds after midnight, zero-padded to ten digits.
  EXPECT_EQ(Log(), "[Timestamp = 0043200000]: msg\r\n");
  EXPECT_EQ(ErrorLogTimestamp(0.0), "[Timestamp = 0000000000]: ");
}

TEST_F(ErrorLogTest, FailuresAreIgnored) {
  // Neither an empty path nor a path in a folder that does not exist may throw or create a file.
  gErrorLogPath.clear();
  LogError("lost");  // no path yet
  gErrorLogPath = QDir(ProgramDir()).filePath("no/such/dir/log");
  LogError("lost too");
  EXPECT_FALSE(QFile::exists(gErrorLogPath));
}

TEST(GlobalsTest, StartValuesAndErrorCounterSaturates) {
  ResetGlobals();
  EXPECT_EQ(gConnectedUnit().UnitType(), 0);
  EXPECT_FALSE(gConnectedUnit().IsViscometer());
  EXPECT_FALSE(gConnectedUnit().IsVeltrix());
  EXPECT_EQ(gLiveRegister[0], 257);
  EXPECT_EQ(gLiveUnitsRegister[3], 8);
  EXPECT_EQ(gLiveRegister[4], -1);
  EXPECT_LT(kSlaveErrPortNotOpen, 1);
  EXPECT_LT(kSlaveErrInvalidAddress, 1);
  // The counter stops at 32767, the int16 maximum, instead of wrapping.
  gModbusErrorCount = 32766;
  CountModbusError();
  CountModbusError();
  EXPECT_EQ(gModbusErrorCount, 32767);
  gConnectedUnit().SetUnitType(kUnitVS31Lenvara);
  EXPECT_TRUE(gConnectedUnit().IsViscometer());
  EXPECT_TRUE(gConnectedUnit().IsVeltrix());
  gConnectedUnit().SetUnitType(kUnitLegacy);
  EXPECT_FALSE(gConnectedUnit().IsVeltrix());
  ResetGlobals();
}
