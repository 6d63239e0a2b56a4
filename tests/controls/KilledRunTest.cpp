// A run that ends abnormally while it waits for a reply must leave nothing
// behind: the next start on the same configuration folder reads at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>

#include "support/InstrumentSim.h"
#include "support/TestEnvironment.h"

namespace {

class KilledRunTest : public IsolatedTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    sim.AddSlave(1);
    sim.SetRegister(1, 10, 4711);
    ASSERT_TRUE(sim.Start());
  }
  // One read of register 10 from slave 1 on COM4, in a process of its own
  // that shares this test's configuration folder.
  std::unique_ptr<QProcess> StartRead() {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNEL_WINDIR", ConfigDir());
    env.insert("VARNEL_COM4", sim.PortPath());
    p->setProcessEnvironment(env);
    p->start(QString(VARNEL_PROGRAM_DIR) + "/read-register", {"4", "1", "10"});
    return p;
  }
  InstrumentSim sim;
};

TEST_P(KilledRunTest, NextStartOnTheSameFolderReadsAtOnce) {
  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);
  auto first = StartRead();
  ASSERT_TRUE(first->waitForStarted());
  // Killed while its request waits for the reply that never comes.
  for (int i = 0; i < 200 && sim.RequestCount() == 0; ++i) first->waitForReadyRead(20);
  ASSERT_GE(sim.RequestCount(), 1);
  ::kill(static_cast<pid_t>(first->processId()), GetParam());
  ASSERT_TRUE(first->waitForFinished(5000));
  EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);

  sim.ClearFaults();
  auto second = StartRead();
  ASSERT_TRUE(second->waitForFinished(10000)) << "the next start hangs";
  EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().constData();
  EXPECT_TRUE(second->readAllStandardOutput().endsWith("4711\n"));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledRunTest, ::testing::Values(SIGKILL, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGKILL ? "SIGKILL" : "SIGTERM"); });

}  // namespace
