// The live display window's choices, through its logic.
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "tests/live/LiveFixture.h"

namespace {

class LiveChoicesTest : public LiveTest {
 protected:
  // Each test starts simulated, with the state updated and every slot blank.
  void SetUp() override {
    LiveTest::SetUp();
    Simulate();
    live.UpdateState();
    live.BlankQuantities();
  }
  // Opens slot's list, then chooses the first entry whose name matches by its index. The return
  // inside the loop ends the helper, so FAIL only runs when no entry matched.
  void ChooseByName(int slot, const QString& name) {
    live.QuantityClicked(slot);
    ASSERT_TRUE(live.form.quantityListVisible);
    for (size_t i = 0; i < live.form.quantities.size(); ++i)
      if (live.form.quantities[i].name == name) return live.QuantityChosen(static_cast<int>(i));
    FAIL() << "no entry " << name.toStdString();
  }
  QStringList GraphTexts() const {
    QStringList texts;
    for (const auto& g : live.form.graphs) texts << g.text;
    return texts;
  }
  // Rows are counted from 1 by callers, slave boxes from 0: row 1 types into box 0, then presses
  // Enter on it.
  void OpenRow(int row, const QString& address) {
    live.SlaveBoxChanged(row - 1, address);
    live.SlaveBoxEnter(row - 1);
  }
};

}  // namespace

TEST_F(LiveChoicesTest, NoDisplayBlanksTheSlotAndLeavesTheGraphList) {
  ChooseByName(2, "Line density");
  ChooseByName(1, "Temperature");
  EXPECT_EQ(live.form.quantity[2], "Line density");
  EXPECT_EQ(gLiveRegister[2], 257);
  EXPECT_EQ(gLiveUnitsRegister[2], 3);
  // The graph list follows slot order, not choice order: slot 1 comes first although it was chosen
  // last.
  EXPECT_EQ(GraphTexts(), QStringList({"Unit 1 - Temperature", "Unit 1 - Line density"}));

  live.QuantityClicked(2);
  EXPECT_EQ(live.form.quantities[live.form.quantityIndex].name, "Line density") << "the list opens on the slot's choice";
  // Entry 0 is the NO DISPLAY choice. It blanks the slot to a space, sets both registers to -1,
  // closes the list and drops the slot from the graph list.
  live.QuantityChosen(0);
  EXPECT_EQ(live.form.quantity[2], " ");
  EXPECT_EQ(gLiveRegister[2], -1);
  EXPECT_EQ(gLiveUnitsRegister[2], -1);
  EXPECT_FALSE(live.form.quantityListVisible);
  EXPECT_EQ(GraphTexts(), QStringList({"Unit 1 - Temperature"}));
}

TEST_F(LiveChoicesTest, GraphListKeepsItsChoiceOrFallsBackToTheFirst) {
  ChooseByName(0, "Temperature");
  ChooseByName(1, "Line density");
  // Entry 1 of the graph list is slot 1, so the graphed slot becomes 1.
  live.GraphChosen(1);
  EXPECT_EQ(gGraphSlot, 1);
  ChooseByName(3, "Status");
  // A new slot rebuilds the list, and the selection stays on the same text, not the same index.
  EXPECT_EQ(GraphTexts()[live.form.graphIndex], "Unit 1 - Line density");
  EXPECT_EQ(gGraphSlot, 1);
  ChooseByName(1, "NO DISPLAY");
  // Blanking the graphed slot falls back to entry 0 and slot 0.
  EXPECT_EQ(live.form.graphIndex, 0);
  EXPECT_EQ(gGraphSlot, 0);
}

TEST_F(LiveChoicesTest, EnterOpensARowOnceAndOnlyForAnAddressInRange) {
  struct Case {
    const char* typed;
    bool opened;
    bool refused;
  };
  // Addresses 1 to 247 open the row. An empty box does nothing and shows nothing. Out-of-range
  // values are refused with a warning and focus goes back to the box.
  const Case cases[] = {{"5", true, false}, {"247", true, false}, {"", false, false},
                        {"0", false, true}, {"248", false, true}, {"300", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    live.BlankQuantities();
    dialogs.messages.clear();
    // Reset so a refusal is seen by the focus it sets.
    focusedBox = -1;
    OpenRow(1, c.typed);
    EXPECT_EQ(live.form.slave[1], c.typed) << "the label mirrors the box";
    // Row 1 holds slots 4 to 7, so opening it marks the first and the last of them.
    EXPECT_EQ(live.form.quantity[4], c.opened ? "CLICK HERE" : " ");
    EXPECT_EQ(live.form.quantity[7], c.opened ? "CLICK HERE" : " ");
    ASSERT_EQ(dialogs.messages.size(), c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_EQ(dialogs.LastMessage().text, QStringLiteral("Slave address %1 is not in the list of responses!").arg(c.typed));
      EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
      EXPECT_EQ(focusedBox, 0);
    }
  }
  // Open already: a second Enter changes nothing, and the graph list offers the new slots.
  live.BlankQuantities();
  OpenRow(2, "9");
  ChooseByName(9, "Temperature");
  OpenRow(2, "9");
  EXPECT_EQ(live.form.quantity[9], "Temperature");
  OpenRow(1, "5");
  const QStringList texts = GraphTexts();
  // Row 1 shows as Unit 2 with its four open slots, and slot 9 in row 2 shows as Unit 3.
  EXPECT_EQ(texts.count("Unit 2 - CLICK HERE"), 4);
  EXPECT_EQ(texts.count("Unit 3 - Temperature"), 1);
  ChooseByName(4, "Status");
  EXPECT_EQ(GraphTexts(), QStringList({"Unit 2 - Status", "Unit 3 - Temperature"}))
      << "a choice rebuilds the list without the open slots";
}

TEST_F(LiveChoicesTest, QuantityOfARowWithoutSlaveAsksForTheSlave) {
  // Slot 5 belongs to row 1, whose slave is unset, so the list stays closed and focus goes to box
  // 0.
  live.QuantityClicked(5);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must set the slave first.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(focusedBox, 0);
  EXPECT_FALSE(live.form.quantityListVisible);
}

TEST_F(LiveChoicesTest, QuantityLabelsIgnoreClicksWhileRunning) {
  // Start disabled stands for a running display, during which clicks do nothing and show nothing.
  live.form.startEnabled = false;
  live.QuantityClicked(0);
  EXPECT_FALSE(live.form.quantityListVisible);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LiveChoicesTest, SpinnersSkipRowsWithoutSlaveAndStopWhenNoneHasOne) {
  live.form.slave[2] = QStringLiteral("4");
  QStringList shown;
  for (int i = 0; i < 4; ++i) {
    live.SpinAnalogue(+1);
    shown << live.form.selectAnalogue;
  }
  // Forward spins alternate between "3" and "1", skipping rows without a slave, and one backward
  // spin from "1" returns to "3".
  EXPECT_EQ(shown, QStringList({"3", "1", "3", "1"}));
  live.SpinAnalogue(-1);
  EXPECT_EQ(live.form.selectAnalogue, "3");

  // With no slave anywhere the search finds nothing and leaves "3" as it was.
  for (QString& s : live.form.slave) s.clear();
  live.SpinAnalogue(+1);
  EXPECT_EQ(live.form.selectAnalogue, "3") << "the search ends and keeps the selection";
}

TEST_F(LiveChoicesTest, SpinnerShowsTheRowsOutputNames) {
  // Selecting the row at index 1 copies that row's output names into the gauge captions.
  live.form.slave[1] = QStringLiteral("2");
  gOutVariableName[1][0] = QStringLiteral("Temperature");
  gOutVariableName[1][1] = QStringLiteral("4 mA");
  live.SpinAnalogue(+1);
  EXPECT_EQ(live.form.analogue[0], "Temperature");
  EXPECT_EQ(live.form.analogue[1], "4 mA");
}

TEST_F(LiveChoicesTest, GaugesFollowOutputCountAndHartBoard) {
  struct Case {
    const char* name;
    int32_t unitType;
    bool secondOutput;
    bool hart;
    std::array<bool, 3> gauges;
    bool thirdLabelEnabled;
    int panelEnd;  // gauge whose right edge the panel reaches, +8 twips
  };
  const Case cases[] = {
      {"veltrixOneOutput", 5, false, false, {true, false, false}, false, 0},
      {"veltrixTwoOutputs", 5, true, false, {true, true, false}, false, 1},
      {"legacyWithoutHart", -1, true, false, {true, true, false}, false, 2},
      {"legacyWithHart", -1, true, true, {true, true, true}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gConnectedUnit().SetUnitType(c.unitType);
    gConnectedUnit().SetSoftwareVersion(115);
    gDatabase().SetAOUT2PWMsValid(c.secondOutput);
    // Register 256 is set to 0x20 only in the HART case.
    gDatabase().SetSimValueDirect(256, c.hart ? 0x20 : 0);
    IsHARTBoardFitted(1, true);
    live.UpdateState();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(live.form.gaugeVisible[i], c.gauges[i]) << i;
      EXPECT_EQ(live.form.analogueVisible[i], c.gauges[i]) << i;
    }
    EXPECT_EQ(live.form.analogueEnabled[2], c.thirdLabelEnabled);
    using namespace LiveGaugeLayout;
    // The back panel's right edge sits 8 twips past the right edge of gauge panelEnd. Without HART
    // the legacy panel still reaches gauge 2 while only two gauges show.
    EXPECT_EQ(kPanelLeft + live.form.backPanelWidthTwips, GaugeLeft(c.panelEnd) + kGaugeWidth + 8);
  }
}

TEST_F(LiveChoicesTest, BlankQuantitiesEmptiesSlotsRowsAndGraphList) {
  ChooseByName(0, "Temperature");
  OpenRow(1, "3");
  live.form.value[0] = QStringLiteral("1.5");
  live.BlankQuantities();
  for (int s = 0; s < kLiveSlots; ++s) {
    // Slots 0 to 3 go back to "CLICK HERE", every other slot to a space.
    EXPECT_EQ(live.form.quantity[s], s < 4 ? "CLICK HERE" : " ");
    EXPECT_TRUE(live.form.value[s].isEmpty());
    EXPECT_EQ(gLiveRegister[s], -1);
  }
  EXPECT_TRUE(live.form.slave[1].isEmpty());
  EXPECT_TRUE(live.form.slaveBox[0].isEmpty());
  EXPECT_TRUE(live.form.graphs.empty());
}

// A connection to another unit (the window blanks its choices): the gauges
// show nothing of the previous unit's outputs, captions and needles alike,
// until Start reads this unit's.
TEST_F(LiveChoicesTest, AnotherUnitShowsNoCaptionOrNeedleOfThePreviousUnitsOutputs) {
  const QString previous[] = {QStringLiteral("Line density"), QStringLiteral("Temperature"), QStringLiteral("12 mA")};
  for (int i = 0; i < kGauges; ++i) {
    gOutVariableName[0][i] = previous[i];
    live.form.analogue[i] = previous[i];
  }
  live.form.gaugePercent = {66, 22, 50};
  live.BlankQuantities();
  live.UpdateState();
  for (int i = 0; i < kGauges; ++i) {
    EXPECT_TRUE(live.form.analogue[i].isEmpty()) << live.form.analogue[i].toStdString();
    EXPECT_EQ(live.form.gaugePercent[i], LiveDisplayForm::kNoNeedle) << i;
  }

  // Stands in for reading the row's output setup at Start. The names it writes are what Start puts
  // into the captions.
  live.hooks.ReadAnalogueOutputSetup = [](int16_t row) {
    gOutVariableName[row][0] = QStringLiteral("Ref density");
    gOutVariableName[row][1] = QStringLiteral("4 mA");
  };
  ChooseByName(0, "Temperature");
  live.Start();
  ASSERT_TRUE(gDataLoggingLiveActive);
  EXPECT_EQ(live.form.analogue[0], "Ref density");
  EXPECT_EQ(live.form.analogue[1], "4 mA");
  // Cleared so later tests do not start with live logging active.
  gDataLoggingLiveActive = false;
}
