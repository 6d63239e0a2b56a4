// A whole dump on a line with real character times where the first reply to
// one register comes seconds late and the unit then answers the retries, each
// after the one before: no register is ever recorded with another's value.
#include "registertools/ConfigurationSummary.h"
#include "registertools/DumpDriver.h"
#include "registertools/DumpSimFixture.h"
#include "support/ScriptedDialogs.h"

namespace {

class OutOfStepDumpWindow : public DumpDriverWindow {
 public:
  bool NotepadFormat() const override { return false; }
  bool FullOutput() const override { return true; }
  QStringList OutputList() const override { return {}; }
  void SetDumping(bool) override {}
  void UpdateProgress(int16_t) override {}
  void DumpConfigurationSummary(const DumpProgress& progress) override {
    ::DumpConfigurationSummary(progress, {QStringLiteral("1"), QStringLiteral("123456")});
  }
  void SetWritingText(const QString&) override {}
};

class DumpOutOfStepTest : public DumpSimTest {
 protected:
  void SetUp() override {
    DumpSimTest::SetUp();
    gDumpLoadCancelled = false;
    // The error window a read that got no reply may open is another test's matter.
    gCommsManager().SetNoReplyObserver(nullptr);
  }
  void TearDown() override {
    link.afterSend = nullptr;
    DumpSimTest::TearDown();
  }
  QByteArray Dump() {
    QString file = Path("dump.txt");
    PerformRegisterDump(file, window);
    return Read(file);
  }
  // Only the first request that reads `reg` gets its reply `ms` late.
  void FirstReplyLate(int reg, int ms) {
    sim.SetRegisterFault(reg, {InstrumentSim::FaultKind::LateReply, ms});
    link.afterSend = [this, reg] {
      const QByteArray last = sim.Requests().back();
      if (last.size() >= 4 && static_cast<uint8_t>(last[1]) == 3 && ((uint8_t(last[2]) << 8) | uint8_t(last[3])) == reg)
        sim.SetRegisterFault(reg, {InstrumentSim::FaultKind::None});
    };
  }
  // A full dump with the first reply to `reg` `lateMs` late equals the
  // unit's registers, but for `reg` named as not read.
  void ExpectOwnValuesOrNotRead(int reg, int lateMs) {
    SCOPED_TRACE(testing::Message() << "register " << reg << ", " << lateMs << " ms late");
    const QList<QByteArray> expected = Lines(Read(QStringLiteral(VARNEL_TEST_DATA_DIR "/dump/viscometer_tab.txt")));
    FirstReplyLate(reg, lateMs);
    QList<QByteArray> lines = Lines(Dump());
    link.afterSend = nullptr;
    sim.ClearFaults();
    // A register not read is also named after the trailer.
    for (const QByteArray& line : lines) {
      if (line.startsWith("! Not read:")) {
        EXPECT_TRUE(line.contains(QByteArray::number(reg))) << line.toStdString();
      }
    }
    lines.removeIf([](const QByteArray& line) { return line.startsWith("! Not read:"); });
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
      if (lines[i] == expected[i]) continue;
      // The register whose reply came late may be marked as not read; nothing else differs.
      const QByteArray own = QByteArray::number(reg) + " - ";
      EXPECT_TRUE(lines[i].startsWith(own) && lines[i].endsWith(" = <Reg read exception>"))
          << "expected: " << expected[i].toStdString() << "\nwritten:  " << lines[i].toStdString();
    }
    // Before the next dump the line has long been quiet.
    clock.Advance(10000);
  }
  ScriptedDialogs dialogs;
  OutOfStepDumpWindow window;
};

}  // namespace

TEST_F(DumpOutOfStepTest, AFirstReplySecondsLateLeavesEveryRegisterItsOwnValueOrNotRead) {
  link.SetPacing(9600);
  Connect(kUnitVS31Quellmont, 108);
  for (const int reg : {15, 24})
    for (const int lateMs : {2500, 3200, 4000, 5000}) ExpectOwnValuesOrNotRead(reg, lateMs);
}

// The same on a pseudo-terminal, where a reply's timing tells nothing, from
// a unit that answers the retry at once and sends the late reply when it
// comes, between the replies to later requests.
TEST_F(DumpOutOfStepTest, OnAPseudoTerminalARetryAnsweredAtOnceLeavesEveryRegisterItsOwnValueOrNotRead) {
  link.SetPacing(9600);
  link.pseudoTerminal = true;
  link.lateRepliesAside = true;
  Connect(kUnitVS31Quellmont, 108);
  for (const int reg : {15, 24})
    for (const int lateMs : {2000, 2500, 3000, 3500, 4000, 5000}) ExpectOwnValuesOrNotRead(reg, lateMs);
}

// A unit whose every reply comes late, as a slow unit's or one behind a slow
// gateway, from before the port opens and from the moment a background pass
// (one attempt) left its reply owed: the dump is the unit's own, nothing
// named.
TEST_F(DumpOutOfStepTest, ASlowUnitsDumpIsItsOwnWithNothingNamed) {
  link.SetPacing(9600);
  link.pseudoTerminal = true;
  const QList<QByteArray> expected = Lines(Read(QStringLiteral(VARNEL_TEST_DATA_DIR "/dump/viscometer_tab.txt")));
  for (const int slowMs : {900, 1500, 2500}) {
    for (const bool fromStart : {true, false}) {
      SCOPED_TRACE(testing::Message() << slowMs << " ms late" << (fromStart ? ", from the start" : ", since a pass"));
      sim.SetSlow(fromStart ? slowMs : 0);
      Connect(kUnitVS31Quellmont, 108);
      if (!fromStart) {
        sim.SetSlow(slowMs);
        const CCommsManager::Background pass(gCommsManager());
        CCommsManager::ValueArray value(1, 0);
        EXPECT_EQ(gCommsManager().ReadRegisters(1, 256, 1, value), slowMs < 1000);
      }
      EXPECT_EQ(Lines(Dump()).join('\n').toStdString(), expected.join('\n').toStdString());
      sim.SetSlow(0);
      clock.Advance(10000);
    }
  }
}
