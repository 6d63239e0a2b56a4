// Start, Stop and OK of the live display.
#include <QFile>
#include <QTemporaryDir>

#include "tests/live/LiveFixture.h"

namespace {

// Fixture for Start whose slots begin with no quantity, so each test sets its own slots through
// Choose; the base SetUp has already put "1" in slave box 0.
class LiveStartTest : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    // Blanking comes after the base SetUp so no slot keeps a quantity that the test did not
    // choose.
    live.BlankQuantities();
  }
  // A null content, the default, leaves the disk alone, so the path may name a file that does not
  // exist; any non-null content, even empty, is written so that Start finds the file already
  // there.
  QString LogPath(const QByteArray& content = {}) {
    const QString path = QDir(ProgramDir()).filePath("LOG1.TXT");
    if (!content.isNull()) {
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    return path;
  }
  // Start leaves exactly this form state when it succeeds: the live flag set, Stop enabled and
  // Start disabled.
  bool Running() const { return gDataLoggingLiveActive && live.form.stopEnabled && !live.form.startEnabled; }
};

}  // namespace

// Logging to a file with no filename is refused: one error, the log setup shown once more, and the
// display left idle with Start still enabled.
TEST_F(LiveStartTest, EmptyFileNameIsRefused) {
  Simulate();
  Choose(0, "Temperature", 259);
  settings.logToFile = true;
  live.Start();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply a filename.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(setupShown, 1);
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_TRUE(live.form.startEnabled);
}

// Yes opens the log to overwrite (append false), No opens it to append, and Cancel opens nothing
// and returns to the log setup.
TEST_F(LiveStartTest, ExistingLogFileThreeAnswers) {
  Simulate();
  Choose(0, "Temperature", 259);
  settings.logToFile = true;
  settings.filename = LogPath("old\r\n");
  struct Case {
    int answer;
    bool started;
    bool append;
  };
  for (const Case c : {Case{Msg::Yes, true, false}, Case{Msg::No, true, true}, Case{Msg::Cancel, false, false}}) {
    SCOPED_TRACE(c.answer);
    // A started case leaves the live flag set and Start disabled, so every answer first gets the
    // idle state back.
    opens.clear();
    setupShown = 0;
    gDataLoggingLiveActive = false;
    live.form.startEnabled = true;
    Choose(0, "Temperature", 259);
    dialogs.AnswerMessage(c.answer);
    live.Start();
    EXPECT_EQ(dialogs.LastMessage().text,
              settings.filename +
                  " already exists - overwrite? Click YES to OVERWRITE, NO to add to the end, CANCEL to quit.");
    EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
    EXPECT_EQ(Msg::Buttons(dialogs.LastMessage().style), Msg::YesNoCancel);
    EXPECT_EQ(gDataLoggingLiveActive, c.started);
    // Each entry in opens is one OpenLog call, with the file and the append flag.
    ASSERT_EQ(opens.size(), c.started ? 1u : 0u);
    if (c.started) {
      EXPECT_EQ(opens[0].second, c.append);
    }
    EXPECT_EQ(setupShown, c.started ? 0 : 1);
  }
}

TEST_F(LiveStartTest, NewLogFileIsOverwrittenWithoutQuestion) {
  Simulate();
  Choose(0, "Temperature", 259);
  settings.logToFile = true;
  settings.filename = LogPath();
  live.Start();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_FALSE(opens[0].second);
}

// Without simulation, row 1's address must be among the responders "1" and "3"; 7, 300 and 0 are
// each refused before any output setup is read, and focus goes to box 0.
TEST_F(LiveStartTest, FurtherRowMustBeAResponderUnlessSimulating) {
  ConnectUnits({1});
  responders = {"1", "3"};
  Choose(0, "Temperature", 259);
  for (const char* typed : {"7", "300", "0"}) {
    SCOPED_TRACE(typed);
    live.form.slave[1] = typed;
    Choose(4, "Temperature", 259);
    // Focus is reset so that each case shows Start setting it again.
    focusedBox = -1;
    live.Start();
    EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("Slave address %1 is not in the list of responses!").arg(typed));
    EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
    EXPECT_EQ(focusedBox, 0);
    EXPECT_FALSE(gDataLoggingLiveActive);
    EXPECT_TRUE(outputReads.empty());
  }

  // In simulation the responder list no longer decides, but the 1 to 247 range still does: 300
  // gives the one message and 7 starts the run.
  gSimulationMode = true;
  gDatabase().SetSimulationMode(true);
  dialogs.messages.clear();
  live.form.slave[1] = "300";
  live.Start();
  EXPECT_EQ(dialogs.messages.size(), 1) << "an address outside 1 to 247 is refused in simulation too";
  live.form.slave[1] = "7";
  live.Start();
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(Running());
  EXPECT_EQ(gLiveRowSlave[1], 7);
}

// The gauge selector spinners appear only when row 1 holds an address other than row 0's "1"; an
// empty or equal address hides them, and Stop hides them in every case.
TEST_F(LiveStartTest, GaugeSelectorShownOnlyForAnotherDevice) {
  Simulate();
  Choose(0, "Temperature", 259);
  struct Case {
    const char* row1;
    bool spinners;
  };
  for (const Case c : {Case{"", false}, Case{"1", false}, Case{"4", true}}) {
    SCOPED_TRACE(c.row1);
    live.form.slave[1] = c.row1;
    Choose(4, "Temperature", 259);
    live.form.startEnabled = true;
    live.Start();
    EXPECT_EQ(live.form.spinnersVisible, c.spinners);
    live.Stop();
    EXPECT_FALSE(live.form.spinnersVisible);
  }
}

// Row 0 is blank after SetUp and row 1's four slots show only the prompt, so nothing is chosen;
// Start reports it, writes " " into every slot and clears row 1's address.
TEST_F(LiveStartTest, NothingSelectedBlanksTheOpenSlots) {
  Simulate();
  live.form.slave[1] = "2";
  for (int s = 4; s < 8; ++s) live.form.quantity[s] = kClickHere;
  live.Start();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You have not selected anything to log!");
  EXPECT_EQ(dialogs.LastMessage().title, "Setup Error");
  for (int s = 0; s < kLiveSlots; ++s) EXPECT_EQ(live.form.quantity[s], " ") << s;
  EXPECT_TRUE(live.form.slave[1].isEmpty());
  EXPECT_FALSE(gDataLoggingLiveActive);
}

// Row 2 has an address but no quantity, so Start runs with row 0's one slot and clears row 2's
// address; slot 0 still shows the " " that SetUp left.
TEST_F(LiveStartTest, RowWithoutQuantityLosesItsAddress) {
  Simulate();
  Choose(1, "Temperature", 259);
  live.form.slave[2] = "6";
  for (int s = 8; s < 12; ++s) live.form.quantity[s] = kClickHere;
  live.Start();
  EXPECT_TRUE(Running());
  EXPECT_TRUE(live.form.slave[2].isEmpty());
  EXPECT_EQ(gLiveSlotUsed, (std::array<bool, 12>{false, true}));
  EXPECT_EQ(gLiveRowSlotCount, (std::array<int16_t, 3>{1, 0, 0}));
  EXPECT_EQ(live.form.quantity[0], " ");
  ASSERT_EQ(outputReads.size(), 1u);
  live.SpinAnalogue(+1);
  EXPECT_EQ(live.form.selectAnalogue, "1");
}

// The output read hook raises an abort in the middle of Start; Start then puts back the full idle
// state with no message and no form hidden, and a second Start without the abort runs normally.
TEST_F(LiveStartTest, AbortDuringOutputReadReturnsToIdle) {
  Simulate();
  Choose(0, "Temperature", 259);
  abortDuringOutputRead = true;
  live.Start();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(gAbortableOperation);
  EXPECT_FALSE(gBusy);
  EXPECT_TRUE(live.form.startEnabled);
  EXPECT_TRUE(live.form.setupEnabled);
  EXPECT_TRUE(live.form.slaveBoxesEnabled);
  EXPECT_FALSE(live.form.stopEnabled);
  EXPECT_TRUE(live.form.status.isEmpty());
  EXPECT_TRUE(hidden.isEmpty());

  abortDuringOutputRead = false;
  live.Start();
  EXPECT_TRUE(Running());
  EXPECT_EQ(hidden, QStringList{"LiveDisp"});
  EXPECT_TRUE(gAbortableOperation);
  EXPECT_FALSE(gBusy);
}

// Counts are read in register order 257, 259; slot 4 is on the second device and adds no pool
// reference.
TEST_F(LiveStartTest, PoolReferencesStayBalanced) {
  ConnectUnits({1, 2});
  responders = {"1", "2"};
  Choose(0, "Temperature", 259);
  Choose(1, "Line density", 257);
  live.form.slave[1] = "2";
  Choose(4, "Line density", 257);
  const auto counts = [] {
    return std::array<int, 2>{gCommsManager().PoolRefCount(257), gCommsManager().PoolRefCount(259)};
  };
  live.Start();
  EXPECT_EQ(counts(), (std::array<int, 2>{1, 1})) << "the further device's slot is not pooled";
  live.Stop();
  EXPECT_EQ(counts(), (std::array<int, 2>{1, 1}));
  live.Start();
  EXPECT_EQ(counts(), (std::array<int, 2>{1, 1}));
  // Only this call releases the references; Stop and a repeated Start keep them at one each, and a
  // second release leaves them at zero.
  live.StopDataLoggingLiveDisplay();
  EXPECT_EQ(counts(), (std::array<int, 2>{0, 0}));
  live.StopDataLoggingLiveDisplay();
  EXPECT_EQ(counts(), (std::array<int, 2>{0, 0}));
}

// OK while running stops the run, closes the log once, converts the file for notepad, shows the
// workbook notice, enables Start again, and hides the setup, the graph and the window once each.
TEST_F(LiveStartTest, OkWhileRunningStopsThenReleasesAndHides) {
  Simulate();
  Choose(0, "Temperature", 259);
  settings.logToFile = true;
  settings.notepad = true;
  settings.logToExcel = true;
  settings.filename = LogPath();
  int hiddenSetup = 0;
  live.hooks.HideLogSetupAndGraph = [&] { ++hiddenSetup; };
  live.Start();
  ASSERT_TRUE(Running());
  live.StopDataLoggingLiveDisplay();
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_FALSE(gAbortableOperation);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(converted, QStringList{settings.filename});
  EXPECT_TRUE(dialogs.LastMessage().text.endsWith("You should now save the logged Excel data as normal."));
  EXPECT_EQ(dialogs.LastMessage().title, "Excel Logging");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Information);
  EXPECT_TRUE(live.form.startEnabled);
  EXPECT_FALSE(live.form.stopEnabled);
  EXPECT_EQ(hiddenSetup, 1);
  EXPECT_EQ(windowHidden, 1);
}

// Each row's output setup is read with that row's device addressed, giving (row 0, slave 1) then
// (row 1, slave 2); serials and units come from each device's own registers, and the address
// returns to 1.
TEST_F(LiveStartTest, StartReadsEachRowsSetUpSerialAndTimingFromItsOwnDevice) {
  ConnectUnits({1, 2});
  responders = {"1", "2"};
  sim.SetRegister(1, 203, 111);
  sim.SetRegister(2, 203, 222);
  sim.SetRegister(1, 5, 32);
  sim.SetRegister(2, 5, 33);
  Choose(0, "Temperature", 259);
  live.form.slave[1] = "2";
  Choose(5, "Temperature", 259);
  gLiveUnitsRegister[0] = gLiveUnitsRegister[5] = 5;
  gOutVariableName[0][0] = "Line density";
  // 10:00:05.600 is 36005.6 s after midnight; Start keeps the whole second 36005 as the last
  // record and 36004 as the last tick.
  clock.SetTimeOfDay(QTime(10, 0, 5, 600));
  live.Start();
  ASSERT_TRUE(Running());
  EXPECT_EQ(outputReads, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(live.form.serial[0], "111");
  EXPECT_EQ(live.form.serial[1], "222");
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);
  EXPECT_EQ(live.form.analogue[0], "Line density");
  EXPECT_EQ(gLiveRowSlave, (std::array<int16_t, 3>{1, 2, 0}));
  EXPECT_FLOAT_EQ(gLastLogTime, 36005.0f);
  EXPECT_FLOAT_EQ(gLastTickTime, 36004.0f);
  EXPECT_EQ(gActivityFrame, 0);
  EXPECT_EQ(live.form.units[0], QString::fromUtf8("°C"));
  EXPECT_EQ(live.form.units[5], QString::fromUtf8("°F"));
}
