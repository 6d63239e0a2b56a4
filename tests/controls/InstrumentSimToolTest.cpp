// The stand-alone simulated instrument tells the user what to give the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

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
