/*
 * Checks the option lookups of the global device database and of the built-in tables. These cover
 * how a register's option values, list indexes and texts map to each other, which options apply to
 * the connected unit type, how combo boxes are filled and selected, and the units texts of
 * registers and live quantities. OptionsTest builds a small database by hand in SetUp, with
 * registers 40, 41 and 42, and resets it in TearDown. BuiltInListsTest instead loads the shipped
 * database file and the start-up tables. The tests call the lookups directly and compare results,
 * including the neutral values given for registers, indexes and texts that match nothing.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/OptionLookups.h"
#include "device/StartupTables.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

class OptionsTest : public IsolatedTest {
 protected:
  // The unit type is set last, to TR21 Standard, under which the fork-only option 1 of register 40
  // does not apply; tests that need that option switch to kUnitFQ11.
  void SetUp() override {
    IsolatedTest::SetUp();
    db().Init();
    Option(40, 7);  // options 0 off (all units) and 1 on (fork only)
    db().AddOption(40, 0, "off", kAllUnits);
    db().AddOption(40, 1, "on", UnitBit::Fork);
    Option(41, 7);  // no option list
    Option(42, 7);  // the value 5 twice
    db().AddOption(42, 5, "five", kAllUnits);
    db().AddOption(42, 6, "six", kAllUnits);
    db().AddOption(42, 5, "five again", kAllUnits);
    gConnectedUnit().SetUnitType(kUnitTR21Standard);
  }
  void TearDown() override {
    // Init resets the shared global database, so the registers added in SetUp do not reach other
    // tests.
    db().Init();
    IsolatedTest::TearDown();
  }
  static CDatabase& db() { return gDatabase(); }
  // `sim` is the value the register reads while simulation mode is on, which
  // UnitsRegistersAndTexts relies on to choose option values.
  static void Option(int16_t reg, uint8_t display, const QVariant& sim = QVariant::fromValue<int32_t>(0)) {
    db().AddLocation(reg, QString("Register %1").arg(reg), kAllUnits, 1, display, 255, 0, false, false, sim, "0");
  }
  // Returns the texts in row order, so a test can check the whole list and its order in one
  // comparison.
  static QStringList Items(const QComboBox& cmb) {
    QStringList items;
    for (int i = 0; i < cmb.count(); ++i) items << cmb.itemText(i);
    return items;
  }
};

// The built-in tables and the shipped database, loaded as the program starts.
class BuiltInListsTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gErrorLogPath = QDir(ProgramDir()).filePath("Varnel_ERROR.LOG");
    // ASSERT_TRUE makes a failed copy a fatal failure in SetUp, and gtest then skips the test body
    // rather than run it without the shipped database.
    ASSERT_TRUE(QFile::copy(VARNEL_SOURCE_DIR "/data/database.vdb", QDir(ProgramDir()).filePath("database.vdb")));
    gDatabase().Init();
    InitialiseTables();
  }
  void TearDown() override {
    gDatabase().Init();
    IsolatedTest::TearDown();
  }
};

}  // namespace

TEST_F(OptionsTest, OptionOfAnotherUnitShowsAsUnknownButKeepsItsValue) {
  EXPECT_EQ(db().ListApplicableOptionIndexes(40), std::vector<int16_t>{0});
  EXPECT_EQ(db().OptionStringFromValue(40, 0), "off");
  EXPECT_EQ(db().OptionStringFromValue(40, 1), "???");
  EXPECT_TRUE(db().IsValidOptionValue(40, 1));
  EXPECT_FALSE(db().IsValidOptionValue(40, 2));
  EXPECT_EQ(db().OptionStringFromIndex(40, 1), "???");
  EXPECT_EQ(db().OptionValueFromIndex(40, 1), 1);
  EXPECT_FALSE(db().IsSupportedOptionIndex(40, 1));
  QComboBox cmb;
  cmb.addItem("stale");
  // The combo held "stale" before and ends with just "off", so filling replaces earlier items.
  db().FillOptionCombo(&cmb, 40);
  EXPECT_EQ(Items(cmb), QStringList{"off"});
  // Under kUnitFQ11 the fork-only option applies too, and a refill leaves no row selected.
  gConnectedUnit().SetUnitType(kUnitFQ11);
  EXPECT_EQ(db().ListApplicableOptionIndexes(40), (std::vector<int16_t>{0, 1}));
  db().FillOptionCombo(&cmb, 40);
  EXPECT_EQ(Items(cmb), (QStringList{"off", "on"}));
  EXPECT_EQ(cmb.currentIndex(), -1);  // nothing selected
}

TEST_F(OptionsTest, RegisterWithoutListGivesNeutralResults) {
  EXPECT_EQ(db().OptionStringFromValue(41, 0), "");
  EXPECT_EQ(db().OptionStringFromIndex(41, 0), "???");
  EXPECT_EQ(db().OptionIndexFromValue(41, 0), -1);
  EXPECT_EQ(db().OptionIndexFromString(41, ""), -1);
  EXPECT_EQ(db().OptionValueFromString(41, ""), -1);
  EXPECT_EQ(db().OptionValueFromIndex(41, 0), 0);
  EXPECT_EQ(db().ListApplicableOptionIndexes(41), std::vector<int16_t>{999});
  EXPECT_FALSE(db().IsValidOptionValue(41, 0));
  QComboBox cmb;
  db().FillOptionCombo(&cmb, 41);
  EXPECT_EQ(Items(cmb), QStringList{"???"});  // the text of index 999
}

TEST_F(OptionsTest, LookupsOfRegistersOutsideTheMapAreNeutral) {
  // Register -1 lies below the register map, and 512 and 600 lie past it. Unlike register 41,
  // index lookups here give "" and the value from an index is -1, not 0.
  for (int16_t reg : {int16_t(-1), int16_t(512), int16_t(600)}) {
    EXPECT_EQ(db().OptionStringFromValue(reg, 0), "") << reg;
    EXPECT_EQ(db().OptionStringFromIndex(reg, 0), "") << reg;
    EXPECT_EQ(db().OptionIndexFromString(reg, "off"), -1) << reg;
    EXPECT_EQ(db().OptionIndexFromValue(reg, 0), -1) << reg;
    EXPECT_EQ(db().OptionValueFromString(reg, "off"), -1) << reg;
    EXPECT_EQ(db().ListApplicableOptionIndexes(reg), std::vector<int16_t>{999}) << reg;
    EXPECT_EQ(db().OptionValueFromIndex(reg, 0), -1) << reg;
    EXPECT_FALSE(db().IsSupportedOptionIndex(reg, 0)) << reg;
    EXPECT_FALSE(db().IsValidOptionValue(reg, 0)) << reg;
    EXPECT_FALSE(db().IsValidOptionString(reg, "0 (off)")) << reg;
    QComboBox cmb;
    db().FillOptionCombo(&cmb, reg);
    EXPECT_EQ(Items(cmb), QStringList{""}) << reg;
  }
  db().FillOptionCombo(nullptr, 40);  // no combo box: nothing happens
}

TEST_F(OptionsTest, IndexesOutsideTheListAreNeutral) {
  // Index 2 is one past register 40's two entries; 999 is out of range here even though it is the
  // sentinel for registers without options.
  for (int16_t index : {int16_t(-1), int16_t(2), int16_t(15), int16_t(16), int16_t(999), int16_t(-32768)}) {
    EXPECT_EQ(db().OptionStringFromIndex(40, index), "???") << index;
    EXPECT_EQ(db().OptionValueFromIndex(40, index), 0) << index;
    EXPECT_FALSE(db().IsSupportedOptionIndex(40, index)) << index;
  }
}

TEST_F(OptionsTest, RepeatedValuesAndTextsFindTheLastOption) {
  // Value 5 sits at indexes 0 and 2; the search keeps the later match, index 2, and its text.
  EXPECT_EQ(db().OptionIndexFromValue(42, 5), 2);
  EXPECT_EQ(db().OptionStringFromValue(42, 5), "five again");
  // A second "six", with value 7, lands at index 3, so the text lookup must pick the later of
  // indexes 1 and 3.
  db().AddOption(42, 7, "six", kAllUnits);
  EXPECT_EQ(db().OptionIndexFromString(42, "six"), 3);
  EXPECT_EQ(db().OptionValueFromString(42, "six"), 7);
  EXPECT_EQ(db().OptionIndexFromString(42, "SIX"), -1);  // case-sensitive
  EXPECT_EQ(db().OptionIndexFromString(40, "on"), 1);    // whether or not it applies
}

TEST_F(OptionsTest, ValidOptionStringIsTheDefaultFormOfAnApplicableOption) {
  // A valid string is exactly "value (text)" for an applicable option: value 0 with text "off"
  // gives "0 (off)". Another case, the bare text or the bare value all fail.
  EXPECT_TRUE(db().IsValidOptionString(40, "0 (off)"));
  EXPECT_FALSE(db().IsValidOptionString(40, "1 (on)"));  // not on this unit
  EXPECT_FALSE(db().IsValidOptionString(40, "0 (Off)"));
  EXPECT_FALSE(db().IsValidOptionString(40, "off"));
  EXPECT_FALSE(db().IsValidOptionString(40, "0"));
  gConnectedUnit().SetUnitType(kUnitFQ11);
  EXPECT_TRUE(db().IsValidOptionString(40, "1 (on)"));
  // No applicable option: index 999 stands for the value 0, whose text is "".
  EXPECT_TRUE(db().IsValidOptionString(41, "0 ()"));
}

TEST_F(OptionsTest, VariableCodesToLiveRegisters) {
  // Output codes 0 to 3 map to registers 257 to 260 and codes 8 to 13 to 288 to 293, so code 9
  // gives 289. Codes 4, 7, 14 and -1 give -1.
  const std::pair<int16_t, int16_t> outputs[] = {{0, 257},  {1, 258},  {2, 259},  {3, 260}, {4, -1},
                                                 {7, -1},   {8, 288},  {9, 289},  {10, 290}, {11, 291},
                                                 {12, 292}, {13, 293}, {14, -1}, {-1, -1}};
  for (auto [code, reg] : outputs) EXPECT_EQ(CDatabase::RegisterFromAOUTVariable(code), reg) << code;
  // Alarm codes 0 to 2 map to registers 257 to 259 and code 5 to 260; codes 3, 4 and 6 give -1.
  const std::pair<int16_t, int16_t> alarms[] = {{0, 257}, {1, 258}, {2, 259}, {3, -1}, {4, -1}, {5, 260}, {6, -1}};
  for (auto [code, reg] : alarms) EXPECT_EQ(CDatabase::RegisterFromUserAlarmVariable(code), reg) << code;
}

TEST_F(OptionsTest, UnitsRegistersAndTexts) {
  Option(3, 7, QVariant::fromValue<int32_t>(91));
  db().AddOption(3, 91, "g/cc", kAllUnits);
  // The dynamic viscosity's value register and its units register carry
  // different options, so a units text from the wrong one shows.
  Option(289, 7, QVariant::fromValue<int32_t>(1));
  db().AddOption(289, 1, "value, not units", kAllUnits);
  Option(421, 7, QVariant::fromValue<int32_t>(1));
  db().AddOption(421, 1, "cP", kAllUnits);
  // Register 403 starts at 289, under which units type 5 resolves to register 421 and its text
  // "cP", not register 289's option.
  Option(403, 7, QVariant::fromValue<int32_t>(289));
  // Simulation mode makes the lookups below read the values given through Option and
  // SetSimValueDirect.
  db().SetSimulationMode(true);

  // Types 4 and 5 both resolve to register 421 and type 255 gives -1. Types 6 and 254 give
  // register 0.
  const std::pair<uint8_t, int16_t> registers[] = {{0, 3}, {1, 4}, {2, 5}, {3, 26}, {4, 421},
                                                   {5, 421}, {255, -1}, {6, 0}, {254, 0}};
  for (auto [type, reg] : registers) EXPECT_EQ(db().RegisterFromUnitsType(type), reg) << int(type);
  // Type 0 resolves to register 3, whose simulated value 91 selects "g/cc". Type 255 has the fixed
  // text "None", and type 7 gives "".
  EXPECT_EQ(db().UnitsStringFromType(0), "g/cc");
  EXPECT_EQ(db().UnitsStringFromType(5), "cP");
  EXPECT_EQ(db().UnitsStringFromType(255), "None");
  EXPECT_EQ(db().UnitsStringFromType(7), "");

  const std::pair<int32_t, QString> choices[] = {{0, "None"}, {290, "cSt"}, {291, "???"}};
  for (const auto& [choice, text] : choices) {
    db().SetSimValueDirect(403, choice);
    EXPECT_EQ(db().UnitsStringFromType(5), text) << choice;
    EXPECT_EQ(db().RegisterFromUnitsType(5), -1) << choice;
  }
}

TEST_F(OptionsTest, SelectComboItemByTextSelectsTheLastMatchOrTheFirstItem) {
  QComboBox cmb;
  cmb.addItems({"a", "b", "a", "c"});
  QList<int16_t> seenFlags;
  // Records the flags seen at each index change. With the third argument false,
  // kSuppressCodeChange is added during the change; with true it is not. The flags are restored
  // afterwards.
  QObject::connect(&cmb, &QComboBox::currentIndexChanged, [&] { seenFlags << gSuppressEvents; });
  gSuppressEvents = kSuppressLiveLoading;
  // "a" matches rows 0 and 2 and the last, row 2, is chosen; a text with no match, such as "zzz",
  // falls back to row 0.
  SelectComboItemByText(&cmb, "a", false);
  EXPECT_EQ(cmb.currentIndex(), 2);
  SelectComboItemByText(&cmb, "zzz", false);
  EXPECT_EQ(cmb.currentIndex(), 0);
  SelectComboItemByText(&cmb, "c", true);
  EXPECT_EQ(cmb.currentIndex(), 3);
  EXPECT_EQ(seenFlags, (QList<int16_t>{kSuppressLiveLoading | kSuppressCodeChange,
                                       kSuppressLiveLoading | kSuppressCodeChange, kSuppressLiveLoading}));
  EXPECT_EQ(gSuppressEvents, kSuppressLiveLoading);
  SelectComboItemByText(nullptr, "a", false);
  QComboBox empty;
  SelectComboItemByText(&empty, "a", false);  // nothing to select, no failure
  EXPECT_EQ(empty.currentIndex(), -1);
}

TEST_F(BuiltInListsTest, PositionsAndValuesOfBuiltInLists) {
  // List 47 holds 0 then -1, so the value -1 is at position 1. A double 0.0 still matches 0, while
  // 5 and an invalid QVariant give -1.
  EXPECT_EQ(OptionPositionFromValue(QVariant(-1), 47), 1);  // 0 Big-Endian, -1 Little-Endian
  EXPECT_EQ(OptionPositionFromValue(QVariant(0.0), 47), 0);
  EXPECT_EQ(OptionPositionFromValue(QVariant(5), 47), -1);
  EXPECT_EQ(OptionPositionFromValue(QVariant(), 47), -1);
  EXPECT_EQ(OptionPositionFromValue(QVariant(0), 1), -1);    // no list
  EXPECT_EQ(OptionPositionFromValue(QVariant(0), 41), -1);   // a code that names no list
  EXPECT_EQ(OptionPositionFromValue(QVariant(0), 513), -1);  // outside the table
  // Matching is by row text, so "8*" finds position 7 in list 10, though that text gives no value
  // below.
  EXPECT_EQ(OptionPositionFromValueText(10, "8*"), 7);
  EXPECT_EQ(OptionPositionFromValueText(10, "nothing"), -1);
  EXPECT_EQ(OptionPositionFromValueText(1, "0"), -1);
  EXPECT_EQ(OptionPositionFromValueText(-5, "0"), -1);
  // Position 1 of list 47 holds the value -1, the same result as a position past the end.
  EXPECT_EQ(OptionValueFromPosition(47, 1), -1);
  EXPECT_EQ(OptionValueFromPosition(47, 0), 0);
  EXPECT_EQ(OptionValueFromPosition(47, 2), -1);  // past the end
  EXPECT_EQ(OptionValueFromPosition(47, -1), -1);
  EXPECT_EQ(OptionValueFromPosition(10, 7), -1);  // "8*" is no whole number
  EXPECT_EQ(OptionValueFromPosition(1, 0), -1);
  EXPECT_EQ(OptionValueFromPosition(600, 0), -1);
}

TEST_F(BuiltInListsTest, UnitsOfLiveQuantities) {
  // Negative codes name built-in quantities; -7, -16, -20 and -32768 have no text.
  EXPECT_EQ(UnitsStringFromQuantity(-1), "(none)");
  EXPECT_EQ(UnitsStringFromQuantity(-2), QString::fromUtf16(u"µs"));
  EXPECT_EQ(UnitsStringFromQuantity(-6), "cSt");
  EXPECT_EQ(UnitsStringFromQuantity(-7), "");
  EXPECT_EQ(UnitsStringFromQuantity(-16), "");
  EXPECT_EQ(UnitsStringFromQuantity(-20), "");
  EXPECT_EQ(UnitsStringFromQuantity(-32768), "");
  gDatabase().SetSimulationMode(true);
  // A units register shows its option text; "None" in any case becomes one blank.
  gDatabase().AddLocation(450, "test units", kAllUnits, 1, 7, 255, 0, false, false, QVariant::fromValue<int32_t>(3),
                          "0");
  gDatabase().AddOption(450, 3, "nOnE", kAllUnits);
  gDatabase().AddOption(450, 4, "kg/m3", kAllUnits);
  // Register 450's simulated value 3 picks "nOnE", which becomes one blank; after the value is set
  // to 4, "kg/m3" shows as it is.
  EXPECT_EQ(UnitsStringFromQuantity(450), " ");
  gDatabase().SetSimValueDirect(450, 4);
  EXPECT_EQ(UnitsStringFromQuantity(450), "kg/m3");
  // With kSuppressLiveLoading set, every lookup here gives "", including the built-in quantity -1.
  gSuppressEvents = kSuppressLiveLoading;
  EXPECT_EQ(UnitsStringFromQuantity(450), "");
  EXPECT_EQ(UnitsStringFromQuantity(-1), "");
}
