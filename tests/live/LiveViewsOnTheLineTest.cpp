// The diagnostics and the board configuration's gauges run by the main
// window's timers on a line with real character times (9600 baud), on the
// fake clock: their live values change every second, also when every reply
// comes 0.3 s late, and a reply that goes wrong shows no value, never the
// last good one.
#include <QLabel>
#include <cstring>
#include <set>

#include "app/UnitSilence.h"
#include "configuration/FrmBoardCfg.h"
#include "live/FrmDiagnostics.h"
#include "support/LineTimers.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

namespace {

class LiveViewsOnTheLineTest : public GuardTest {
 protected:
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit({.unitType = kUnitLegacy, .hartBoard = true});
    clock.SetStep(0);
    link.SetCharacterTime(SimSerialLink::kCharacterMs9600);
    timers = std::make_unique<LineTimers>(clock, Main().Scheduler());
    gCommsManager().SetReplyWaitHook([this] { timers->Fire(); });
    clock.onSleep = [this] { timers->Fire(); };
  }
  void TearDown() override {
    clock.onSleep = nullptr;
    InstallUnitSilenceWatch();
    gDiagnosticsLiveActive = gBoardCfgLiveActive = false;
    gAbortableOperation = false;
    GuardTest::TearDown();
  }
  void SetFloat(int reg, float value) {
    int32_t image = 0;
    std::memcpy(&image, &value, sizeof image);
    sim.SetRegister(1, reg, image);
  }
  // A new value in the register every second; the label's texts seen just
  // before each change.
  std::set<QString> Watch(int reg, QLabel* label, int seconds) {
    std::set<QString> seen;
    int second = 0;
    timers->beforeCommsTick = [&] {
      seen.insert(label->text());
      SetFloat(reg, static_cast<float>(100 + ++second));
    };
    timers->RunFor(seconds * 1000);
    timers->beforeCommsTick = nullptr;
    return seen;
  }

  std::unique_ptr<LineTimers> timers;
};

struct LineCase {
  const char* name;
  int lateMs;
};
const LineCase kLineCases[] = {{"replies on time", 0}, {"every reply 0.3 s late", 300}};

}  // namespace

TEST_F(LiveViewsOnTheLineTest, TheDiagnosticsValuesChangeEverySecond) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    if (c.lateMs > 0) sim.QueueFault({InstrumentSim::FaultKind::LateReply, c.lateMs}, 1000000);
    picDiagnostics_Click();
    ASSERT_TRUE(gDiagnosticsLiveActive);
    FrmDiagnostics& w = Window<FrmDiagnostics>();
    QApplication::setActiveWindow(&w);
    const std::set<QString> seen = Watch(263, w.LblResistance, 20);
    EXPECT_GE(seen.size(), 18u);
    EXPECT_EQ(seen.count("<Exception>"), 0u);
    w.BtnOK->click();
    sim.ClearFaults();
  }
}

TEST_F(LiveViewsOnTheLineTest, TheBoardConfigurationGaugesChangeEverySecond) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    if (c.lateMs > 0) sim.QueueFault({InstrumentSim::FaultKind::LateReply, c.lateMs}, 1000000);
    FrmBoardCfg& cfg = Window<FrmBoardCfg>();
    cfg.UpdateState();
    cfg.show();
    QApplication::setActiveWindow(&cfg);
    // One output on the line density; the others held at fixed currents.
    const int16_t codes[] = {257, -12, -4};
    for (int k = 0; k < 3; ++k) {
      gOutVariableRegister[3][k] = codes[k];
      gOut4mAValue[3][k] = 0;
      gOut20mAValue[3][k] = 1000;
    }
    gLiveOutputIndex = 0;
    gBoardCfgLiveActive = true;
    // Three passes go round the three outputs: the density's label changes
    // every third second.
    const std::set<QString> seen = Watch(257, cfg.LblValue[0], 30);
    EXPECT_GE(seen.size(), 9u);
    gBoardCfgLiveActive = false;
    cfg.hide();
    sim.ClearFaults();
  }
}

TEST_F(LiveViewsOnTheLineTest, ADiagnosticsValueThatCouldNotBeReadIsNeverTheLastGoodOne) {
  const InstrumentSim::FaultKind faults[] = {InstrumentSim::FaultKind::BadCrc, InstrumentSim::FaultKind::Silence};
  for (const InstrumentSim::FaultKind fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    picDiagnostics_Click();
    FrmDiagnostics& w = Window<FrmDiagnostics>();
    QApplication::setActiveWindow(&w);
    SetFloat(263, 110.5f);
    timers->RunFor(3000);
    ASSERT_EQ(w.LblResistance->text(), "110.5");
    SetFloat(263, 120.5f);
    sim.QueueFault({fault}, 3);
    std::set<QString> seen;
    timers->beforeCommsTick = [&] { seen.insert(w.LblResistance->text()); };
    timers->RunFor(20000);
    timers->beforeCommsTick = nullptr;
    EXPECT_EQ(w.LblResistance->text(), "120.5");
    EXPECT_EQ(seen.count("<Exception>"), 1u) << "the failed refresh shows";
    w.BtnOK->click();
    sim.ClearFaults();
    gCommsManager().ForgetSilence();
  }
}

TEST_F(LiveViewsOnTheLineTest, AQMeasurementShowsItsResultWithinASecondOfTheUnitFinishingIt) {
  // The poll reads the status and Q once a second: on time, 1 s and its two
  // transactions at most.
  {
    sim.SetRegister(1, 256, 0x1 | 0x2);  // in lock, its diagnostics on
    sim.SetRegister(1, 265, 0);
    picDiagnostics_Click();
    FrmDiagnostics& w = Window<FrmDiagnostics>();
    QApplication::setActiveWindow(&w);
    w.BtnDoQ->click();
    ASSERT_EQ(w.LblQ->text(), "Calculating...");
    timers->RunFor(5300);
    ASSERT_EQ(w.LblQ->text(), "Calculating...");
    // The unit finishes: its Q is there.
    SetFloat(265, 2150);
    const qint64 finished = clock.MonotonicMs();
    qint64 shown = -1;
    for (int i = 0; i < 40 && shown < 0; ++i) {
      timers->RunFor(100);
      if (w.LblQ->text() == "2150") shown = clock.MonotonicMs();
    }
    ASSERT_GE(shown, 0) << w.LblQ->text().toStdString();
    EXPECT_LE(shown - finished, 1000 + 100);
    w.BtnOK->click();
  }
}
