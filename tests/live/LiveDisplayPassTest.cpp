// One pass of the running live display.
#include "tests/live/LiveFixture.h"

namespace {

using Fault = InstrumentSim::FaultKind;

class LivePassTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    // Set as during a running display, so RunPass works through its slots instead of stopping.
    gDataLoggingLiveActive = true;
    gAbortableOperation = true;
  }
  // A used slot reading the register; slots of the connected unit are pooled.
  void Use(int slot, int16_t reg, int16_t rowAddress) {
    gLiveSlotUsed[slot] = true;
    gLiveRegister[slot] = reg;
    gLiveRowSlave[RowOfSlot(slot)] = rowAddress;
    // Only slots at the device's own address are pooled, and only outside simulation. A pooled
    // slot remembers its register so the pass takes its value from the pool.
    if (rowAddress == gCommsManager().GetDeviceSlaveAddress() && !gSimulationMode) {
      ASSERT_TRUE(gCommsManager().AddRegisterToPool(reg));
      gLivePooledRegister[slot] = reg;
    }
  }
  void RefreshPool() {
    // One pool read, then the request log is cleared, so Reads() shows only what the pass itself
    // asks for.
    gCommsManager().ReadRegisterPool();
    sim.ClearRequests();
  }
};

}  // namespace

TEST_F(LivePassTest, EachSlotReadOnceAtItsRowsAddressInSlotOrder) {
  ConnectUnits({1, 3});
  SetFloat(1, 257, 998.5f);
  SetFloat(1, 259, 21.25f);
  SetFloat(3, 257, 1001.25f);
  Use(0, 257, 1);
  Use(3, 259, 1);
  Use(11, 257, 3);
  RefreshPool();
  live.RunPass();
  // Slots 0 and 3 come from the pool; only slot 11 on unit 3 is read. The device address is back
  // at 1 afterwards, one sample is logged and nothing is underlined.
  EXPECT_EQ(Reads(), (std::vector<std::pair<int, int>>{{3, 257}})) << "the connected unit's slots come from the pool";
  EXPECT_EQ(live.form.value[0], "998.5");
  EXPECT_EQ(live.form.value[3], "21.25");
  EXPECT_EQ(live.form.value[11], "1001.25");
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);
  EXPECT_EQ(samples, 1);
  EXPECT_EQ(gActivityFrame, 1);
  EXPECT_EQ(live.form.underlined, (std::array<bool, 12>{}));
}

TEST_F(LivePassTest, SingleSlotOfAFurtherRowIsReadOncePerPass) {
  ConnectUnits({1, 2});
  Use(7, 259, 2);
  live.RunPass();
  live.RunPass();
  // A slot outside the pool is read once on each pass.
  EXPECT_EQ(Reads(), (std::vector<std::pair<int, int>>{{2, 259}, {2, 259}}));
  EXPECT_EQ(samples, 2);
}

TEST_F(LivePassTest, PassWithoutUsedSlotEndsItsSlotLoop) {
  ConnectUnits({1});
  live.RunPass();
  EXPECT_TRUE(sim.Requests().empty());
  // Even with no used slot, the pass logs its sample.
  EXPECT_EQ(samples, 1);
}

TEST_F(LivePassTest, FailedReadShowsExceptionAndIsNotPlotted) {
  ConnectUnits({1, 2});
  // Far enough apart to be read one by one.
  SetFloat(2, 264, 20.5f);
  Use(4, 257, 2);
  Use(5, 264, 2);
  gGraphSlot = 4;
  graphVisible = true;
  // Slot 4's read fails and shows <Exception>. Slot 5 is still read, and the graphed slot 4 gives
  // no point.
  sim.QueueFault({Fault::Silence}, 3);
  live.RunPass();
  EXPECT_EQ(live.form.value[4], "<Exception>");
  EXPECT_EQ(live.form.value[5], "20.5");
  EXPECT_TRUE(plotted.isEmpty());
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1) << "restored after a failed read too";
}

TEST_F(LivePassTest, FailedPoolRefreshBlanksOnlyPooledValues) {
  ConnectUnits({1, 2});
  SetFloat(2, 257, 700.0f);
  Use(0, 257, 1);
  Use(4, 257, 2);
  gGraphSlot = 0;
  graphVisible = true;
  // The refresh's attempts. The unit's last values are older than a
  // register's silence is taken for: the silence is the unit's.
  clock.Advance(OwedReplies::kOwedMs);  // its values are old: a silence now is the unit's
  sim.QueueFault({Fault::Silence}, CCommsManager::kAttempts);
  RefreshPool();
  ASSERT_FALSE(gCommsManager().PoolReadValid());
  {
    // As the timers run it.
    const CCommsManager::Background pass(gCommsManager());
    live.RunPass();
  }
  // The pooled slot shows <Exception> because the pool is invalid.
  EXPECT_EQ(live.form.value[0], "<Exception>");
  EXPECT_EQ(live.form.value[4], "700.0") << "a further device is read past the pool";
  EXPECT_TRUE(plotted.isEmpty()) << "a value the refresh could not read is no point of the graph";
}

TEST_F(LivePassTest, SimulationShowsValuesWithoutPoolTest) {
  Simulate();
  gDatabase().SetSimValueDirect(257, 850.0);
  gDatabase().SetSimValueDirect(267, QStringLiteral("V1.0"));
  Use(0, 257, 1);
  Use(1, 267, 1);
  live.RunPass();
  // Only the first three characters are checked, leaving the number's format open.
  EXPECT_EQ(live.form.value[0].left(3), "850");
  EXPECT_EQ(live.form.value[1], "V1.0") << "a text is shown as it is";
}

TEST_F(LivePassTest, StopRequestBeforeTheFirstSlot) {
  ConnectUnits({1});
  Use(0, 257, 1);
  live.form.value[0] = "1.000";
  settings.logToFile = true;
  settings.notepad = true;
  settings.filename = "LOG.TXT";
  gAbortRequested = true;
  // An abort already raised ends the pass before any slot: one Information message, all three
  // flags cleared, the log file closed once and handed on by name, the old value kept, no request
  // and no sample.
  live.RunPass();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Live display ABORTED.");
  EXPECT_EQ(dialogs.LastMessage().title, "Information");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Information);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(gAbortableOperation);
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(converted, QStringList{"LOG.TXT"});
  EXPECT_EQ(live.form.value[0], "1.000");
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_EQ(samples, 0);
}

TEST_F(LivePassTest, StopRequestDuringASlotEndsBeforeTheNext) {
  ConnectUnits({1, 2});
  Use(4, 257, 2);
  Use(5, 259, 2);
  gGraphSlot = 4;
  graphVisible = true;
  settings.logToExcel = true;
  // The plot hook raises the abort after slot 4's point, so slot 5 is never read and no sample is
  // logged.
  live.hooks.PlotGraphValue = [this](const QVariant& v) {
    plotted << v;
    gAbortRequested = true;
  };
  live.RunPass();
  EXPECT_EQ(live.form.value[4], ".0");
  EXPECT_EQ(plotted.size(), 1);
  EXPECT_TRUE(live.form.value[5].isEmpty());
  EXPECT_EQ(Reads(), (std::vector<std::pair<int, int>>{{2, 257}}));
  EXPECT_EQ(samples, 0);
  // With only workbook logging, the stop closes and converts no file.
  EXPECT_EQ(closes, 0) << "logging to a workbook only closes no file";
  EXPECT_TRUE(converted.isEmpty());
  EXPECT_FALSE(gDataLoggingLiveActive);
}

TEST_F(LivePassTest, NoSecondPassWhileOneWaits) {
  ConnectUnits({1, 2});
  Use(4, 257, 2);
  int nested = 0;
  // The first logged sample re-enters RunPass. The inner call must return without reading, so
  // there is one read and one hook call.
  live.hooks.LogSample = [&] {
    ++nested;
    if (nested == 1) live.RunPass();
  };
  live.RunPass();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Reads().size(), 1u);
}
