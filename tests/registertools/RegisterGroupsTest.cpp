/*
 * Checks the register dump that DumpFixture captures: full and per-group dumps against expected
 * files in tab and fixed-width cell formats, group register lists, cut title rows, when register
 * 62 and bit-mask option lines appear, the units lines after a group block, and cancelling a dump
 * partway. Each test sets the unit with SetUnit, opens the output with Create, runs a dump and
 * reads back Written(), often split into rows with Lines. Counting() gives the dump a progress
 * pair that shares the fixture's steps and cancelAfter fields, so a test can count progress steps
 * and stop the dump after a chosen number.
 */
#include "registertools/RegisterGroups.h"

#include <algorithm>

#include "registertools/DumpFixture.h"

namespace {

class RegisterGroupsTest : public DumpFixture {
 protected:
  // The first callback counts each progress step. The second asks whether to stop, and is true
  // only once cancelAfter is 0 or more and steps has reached it, so with the default -1 a dump
  // never cancels. With cancelAfter 130 the check turns true right after the 130th step.
  DumpProgress Counting() {
    return {[this] { ++steps; }, [this] { return cancelAfter >= 0 && steps >= cancelAfter; }};
  }
  // The lines that follow a group's block (between its separator row and the closing row).
  static QList<QByteArray> AfterBlock(const QList<QByteArray>& lines) {
    // indexOf finds the first empty row, the separator. The slice then drops it and the last row,
    // the closing row. For rows title, a, b, "", u1, u2, "" (size 7) the separator is 3, and
    // mid(4, 2) yields u1 and u2.
    const qsizetype separator = lines.indexOf(QByteArray());
    return lines.mid(separator + 1, lines.size() - separator - 2);
  }

  // Progress steps seen since the last reset. Tests zero it before each dump because the fixture
  // lives on across loop passes.
  int steps = 0;
  // The step count at which Counting reports cancel; -1 turns cancelling off.
  int cancelAfter = -1;
};

}  // namespace

TEST_F(RegisterGroupsTest, FullDumpMatchesTheExpectedFileInBothCellFormats) {
  for (bool tab : {true, false}) {
    SCOPED_TRACE(tab);
    SetUnit(5, 108);
    steps = 0;
    Create(tab);
    DumpAllRegisters(Counting());
    ExpectGolden(Written(), tab ? "full_tab.txt" : "full_fixed.txt");
    // One step per register dumped: 512 covers registers 0 to 511, just as the cancel test's 130
    // steps match registers 0 to 129.
    EXPECT_EQ(steps, 512);
  }
}

TEST_F(RegisterGroupsTest, EveryGroupMatchesTheExpectedFileInBothCellFormats) {
  for (bool tab : {true, false}) {
    SCOPED_TRACE(tab);
    steps = 0;
    Create(tab);
    // Every listed group must dump successfully, and all of them go into one output that is
    // compared as a whole.
    for (const DumpGroup& group : DumpGroups()) EXPECT_TRUE(DumpGroupByEntry(group.entry, Counting()));
    ExpectGolden(Written(), tab ? "groups_tab.txt" : "groups_fixed.txt");
    // Steps add up over every group dumped in this pass; the units test shows that the Analog
    // details group alone takes one.
    EXPECT_EQ(steps, 8);
  }
}

TEST_F(RegisterGroupsTest, GroupListsHoldTheirRegistersInOrder) {
  const struct {
    const char* entry;
    size_t count;
    int16_t first, last;
  } cases[] = {
      {"K factors", 32, 128, 346},          {"V factors", 13, 422, 328},
      {"Ref density matrix", 29, 147, 5},   {"Ref density API details", 7, 0, 26},
      {"Ref viscosity ASTM curves", 19, 403, 421}, {"Special function details", 9, 6, 180},
      {"Analog details", 9, 10, 145},       {"Alarm details", 5, 13, 185},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::vector<int16_t> list = DumpGroupRegisters(c.entry);
    // ASSERT ends the case before front() and back() are read from a list of the wrong size,
    // including an empty one.
    ASSERT_EQ(list.size(), c.count);
    EXPECT_EQ(list.front(), c.first);
    EXPECT_EQ(list.back(), c.last);
  }
  // The V factors list is not in numeric order (first 422, last 328), and register 325 must not
  // appear in it at all.
  const std::vector<int16_t> v = DumpGroupRegisters("V factors");
  EXPECT_EQ(std::count(v.begin(), v.end(), int16_t(325)), 0);
  // A name that is not a group entry gives an empty list. Lookup is case-sensitive, so "k factors"
  // is refused and DumpGroupByEntry returns false.
  EXPECT_TRUE(DumpGroupRegisters("Register 5").empty());
  EXPECT_FALSE(DumpGroupByEntry("k factors", {}));
}

TEST_F(RegisterGroupsTest, GroupTitleRowsAreCutLikeAnyFixedWidthCell) {
  const struct {
    const char* entry;
    const char* fixed;
    const char* tab;
  } cases[] = {
      {"K factors", "! K factors     ", "! K factors"},
      {"Ref density matrix", "! Referred dens_", "! Referred density matrix"},
      {"Ref density API details", "! Referred dens_", "! Referred density API"},
      {"Ref viscosity ASTM curves", "! Referred visc_", "! Referred viscosity ASTM curves"},
      {"Special function details", "! Special funct_", "! Special function"},
      {"Analog details", "! Analogue outp_", "! Analogue output(s)"},
      {"Alarm details", "! Alarms        ", "! Alarms"},
  };
  for (const auto& c : cases) {
    for (bool tab : {true, false}) {
      SCOPED_TRACE(std::string(c.entry) + (tab ? " tab" : " fixed"));
      Create(tab);
      DumpGroupByEntry(c.entry, {});
      // Row 0 is the group's title. Fixed-width cells are 16 characters: "! K factors" (11
      // characters) is padded with five spaces, while a longer title keeps 15 characters and ends
      // in "_". Tab cells keep the whole title. Titles come from the group, not from its entry
      // name.
      EXPECT_EQ(Lines(Written()).value(0), tab ? c.tab : c.fixed);
    }
  }
}

TEST_F(RegisterGroupsTest, Register62DependsOnUnitTypeAndSoftwareVersion) {
  const struct {
    int32_t unit;
    int16_t version;
    bool written;
  } cases[] = {{kUnitLegacy, 100, true}, {5, 107, false}, {5, 108, true}, {0, 200, true}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit << " " << c.version);
    SetUnit(c.unit, c.version);
    Create();
    DumpAllRegisters({});
    const QList<QByteArray> lines = Lines(Written());
    EXPECT_EQ(lines.contains("62 - Density offset = -42"), c.written);
    EXPECT_TRUE(lines.contains("47 - Byte order = &H000000FF"));
  }
}

TEST_F(RegisterGroupsTest, BitMaskValueIsFollowedByOneLinePerMatchingApplicableOption) {
  const struct {
    int32_t unit;
    int32_t value;
    QList<QByteArray> lines;
  } cases[] = {
      {kUnitLegacy, 0x8021,
       {"256 - Status = &H00008021 (see list)", "!      phase-locked loop is in lock", "!      HART board fitted",
        "!      status registers not updating"}},
      {5, 0x8021, {"256 - Status = &H00008021 (see list)", "!      phase-locked loop is in lock",
                   "!      status registers not updating"}},
      {5, 0x10000, {"256 - Status = &H00010000 (see list)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SetUnit(c.unit, 108);
    // The value is set directly in the simulated database before Create; then only register 256's
    // raw line is added.
    gDatabase().SetSimValueDirect(256, c.value);
    Create();
    gTextManager().AddRawRegisterLineToRegDump(256);
    QList<QByteArray> lines = Lines(Written());
    lines.removeLast();  // the closing row
    // 0x8021 on the legacy unit yields three option lines. On type 5 the "HART board fitted" line
    // is not applicable and is left out. 0x10000 matches no applicable option, so only the value
    // line remains.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(RegisterGroupsTest, UnitsLinesFollowTheOutputAndSpecialRangeVariables) {
  const QByteArray line3 = "3 - Line density units = 92 (kg/m\xb3)";
  const struct {
    const char* name;
    int32_t unit;
    const char* entry;
    QList<std::pair<int16_t, QVariant>> values;
    QList<QByteArray> unitsLines;
    int steps;
  } cases[] = {
      {"same units twice", kUnitLegacy, "Analog details", {}, {line3, line3, "5 - Temperature units = 32 (\xb0" "C)"}, 1},
      {"viscosity chosen by 403", 5, "Analog details", {{11, 11}}, {line3, "421 - Dynamic viscosity units = 1 (cP)"}, 1},
      {"kinematic viscosity has no units register", 5, "Analog details", {{11, 11}, {403, 290}}, {line3}, 1},
      {"fixed-current output", 5, "Analog details", {{10, 4}, {11, 9}}, {"421 - Dynamic viscosity units = 1 (cP)"}, 1},
      {"unreadable variable ends the group", kUnitLegacy, "Analog details", {{11, QVariant()}}, {line3}, 0},
      {"special range", kUnitLegacy, "Alarm details", {}, {"4 - Base density units = 91 (g/cc)"}, 1},
      {"special range without a quantity", kUnitLegacy, "Alarm details", {{184, 3}}, {}, 1},
      {"special range not on this unit", 5, "Alarm details", {}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Importing the database again for each case clears the values the previous case set directly.
    gDatabase().Init();
    ASSERT_TRUE(gDatabase().ImportDatabase(VARNEL_TEST_DATA_DIR "/dump_fixture.vdb"));
    gDatabase().SetSimulationMode(true);
    SetUnit(c.unit, 108);
    // Each pair overrides one register's simulated value; a null QVariant makes that variable
    // unreadable.
    for (const auto& [reg, value] : c.values) gDatabase().SetSimValueDirect(reg, value);
    steps = 0;
    Create();
    DumpGroupByEntry(c.entry, Counting());
    EXPECT_EQ(AfterBlock(Lines(Written())), c.unitsLines);
    // The step count is zero when the unreadable variable ends the group before its step.
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(RegisterGroupsTest, CancelStopsTheFullDumpAfterTheRegisterInHandWithoutTheSeparator) {
  cancelAfter = 130;  // registers 0 to 129 done
  Create();
  DumpAllRegisters(Counting());
  const QList<QByteArray> lines = Lines(Written());
  EXPECT_EQ(steps, 130);
  ASSERT_GE(lines.size(), 2);
  // The last register line is 129, followed only by the closing row: no separator row is written
  // after a cancel.
  EXPECT_EQ(lines[lines.size() - 2], "129 - K1 = 0.5");
  EXPECT_EQ(lines.last(), "");  // the closing row only
}
