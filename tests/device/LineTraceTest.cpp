// The line's trace: with VARNEL_LINE_TRACE naming a file, each request and
// reply with its decision goes to it; never through a link planted there.
#include <gtest/gtest.h>

#include <QFile>

#include "support/ModbusFixture.h"

namespace {

class LineTraceTest : public ModbusSimTest {
 protected:
  void TearDown() override {
    qunsetenv("VARNEL_LINE_TRACE");
    ModbusSimTest::TearDown();
  }
  // A comms manager made while the variable names `path`, one read through it.
  void ReadWithTraceAt(const QString& path) {
    qputenv("VARNEL_LINE_TRACE", QFile::encodeName(path));
    CCommsManager traced;
    traced.Init();
    traced.SetControlProvider([this] { return &link; });
    ASSERT_TRUE(traced.OpenPort(1));
    sim.SetRegister(1, 30, 111);
    CCommsManager::ValueArray values{0};
    ASSERT_TRUE(traced.ReadRegisters(1, 30, 1, values));
  }
};

TEST_F(LineTraceTest, EachRequestAndReplyIsWrittenWithItsDecision) {
  const QString path = QDir(ProgramDir()).filePath("trace.txt");
  ReadWithTraceAt(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("trace of process ") && lines[0].contains(" starts 2026-")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(" sent 01 03 00 1e 00 02 ") && lines[1].endsWith("attempt 1")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].contains(" heard 01 03 08 00 00 00 6f ") && lines[2].contains(": taken (")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].contains("settled the attempt") && lines[3].endsWith("01 03 00 1e 00 02 a4 0d"))
      << lines[3].toStdString();
}

// A trace file that cannot be written is said on the error output, once.
TEST_F(LineTraceTest, ARefusedTraceFileIsSaid) {
  const QString target = QDir(ProgramDir()).filePath("victim.txt");
  const QString path = QDir(ProgramDir()).filePath("trace.txt");
  ASSERT_TRUE(QFile::link(target, path));
  testing::internal::CaptureStderr();
  ReadWithTraceAt(path);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Line trace not written to " + path.toStdString() + ": it is a symbolic link."), std::string::npos)
      << said;
}

TEST_F(LineTraceTest, ALinkPlantedUnderItsNameIsNotFollowed) {
  const QString target = QDir(ProgramDir()).filePath("victim.txt");
  QFile victim(target);
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("keep\n");
  victim.close();
  const QString path = QDir(ProgramDir()).filePath("trace.txt");
  ASSERT_TRUE(QFile::link(target, path));
  ReadWithTraceAt(path);
  ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
  EXPECT_EQ(victim.readAll(), QByteArray("keep\n"));
}

}  // namespace
