/*
 * Tests that InitialiseTables ends the program with exit code 1 when the database file is missing,
 * has unreadable lines or gives no usable map, and returns when the file is valid. On return, it
 * checks the built-in option-list, protection and units tables. Each run goes through
 * RunInitialiseTables, which turns an ending into its exit code. Each test then checks the message
 * boxes the scripted dialogs captured and the lines written to the error log.
 */
#include <gtest/gtest.h>

#include "device/DatabaseTestSupport.h"
#include "device/StartupTables.h"
#include "support/ProgramEnd.h"

namespace {
class DatabaseStartupTest : public DatabaseFileTest {
 protected:
  void SetUp() override {
    DatabaseFileTest::SetUp();
    // InitialiseTables works on the global database, not on the fixture's own db, so the global
    // one is reset here before each test.
    gDatabase().Init();
  }
  // The exit code when InitialiseTables ended the program, -1 when it returned.
  int RunInitialiseTables() {
    // While the catcher lives, an ending arrives as a ProgramEnded exception, so the test goes on
    // after it.
    ProgramEndCatcher catcher;
    try {
      InitialiseTables();
    } catch (const ProgramEnded& e) {
      return e.code;
    }
    return -1;
  }
};

const QString kDatabaseErrorText =
    "ERROR: Unable to load Varnel's database. Please ensure that the file \"database.vdb\" is in Varnel's "
    "directory and accessible. Program will now exit.";
}  // namespace

TEST_F(DatabaseStartupTest, MissingFileShowsDatabaseErrorAndEnds) {
  EXPECT_EQ(RunInitialiseTables(), 1);
  ASSERT_EQ(dialogs->messages.size(), 1);
  const MessageRequest& m = dialogs->LastMessage();
  EXPECT_EQ(m.title, "Database Error");
  EXPECT_EQ(m.text, kDatabaseErrorText);
  EXPECT_EQ(Msg::Icon(m.style), Msg::Critical);
  EXPECT_EQ(Msg::Buttons(m.style), Msg::OKOnly);
  EXPECT_EQ(LogLines(), QStringList{"Unable to open " + QDir(ProgramDir()).filePath("database.vdb") +
                                    " for importing database!"});
}

// The good DEFINITION line between the two bad lines is not logged, and both bad lines are. The
// reader logs every bad line and shows one box only after the whole file is read.
TEST_F(DatabaseStartupTest, MisspeltKeywordReadsWholeFileThenEnds) {
  WriteFile("DEFINITON A = 1\r\nDEFINITION B = 2\r\nOPTON B, 1, \"x\", 1\r\n");
  EXPECT_EQ(RunInitialiseTables(), 1);
  EXPECT_EQ(dialogs->messages.size(), 1);
  EXPECT_EQ(LogLines(), (QStringList{"Unable to interpret line: DEFINITON A = 1",
                                     "Unable to interpret line: OPTON B, 1, \"x\", 1"}));
}

TEST_F(DatabaseStartupTest, ValidFileGoesOn) {
  WriteFile("DEFINITION R = 7\r\nDEFINITION ALL = 255\r\nLOCATION R, \"r\", ALL, 1, 7, 255, 0, 0, 0, 0, 0\r\n"
            "OPTION R, 1, \"x\", ALL\r\n");
  EXPECT_EQ(RunInitialiseTables(), -1);
  EXPECT_TRUE(dialogs->messages.isEmpty());
  // Register R is 7, so the single OPTION line gives list 7 a count of 1.
  EXPECT_EQ(gDatabase().OptionList(7)->Count, 1);
}

// A file that can be read but yields no register, and one whose option list
// overflows, end the program with the same box, never with an abort.
TEST_F(DatabaseStartupTest, FilesThatGiveNoUsableMapShowDatabaseErrorAndEnd) {
  QByteArray overflowing = "DEFINITION R = 7\r\nLOCATION R, \"r\", 255, 1, 7, 255, 0, 0, 0, 0, 0\r\n";
  // With i running from 0 to kMaxCount inclusive, the loop writes kMaxCount + 1 options, one more
  // than the list may hold.
  for (int i = 0; i <= RegisterOptionList::kMaxCount; ++i) overflowing += "OPTION R, 1, \"o\", 255\r\n";
  // The first file has only a comment line and a blank line, so it defines no LOCATION at all.
  const QByteArray kFiles[] = {"' only a comment\n\n", overflowing};
  for (const QByteArray& content : kFiles) {
    // The messages are cleared on each pass so that the size check counts only this file's box.
    dialogs->messages.clear();
    WriteFile(content);
    EXPECT_EQ(RunInitialiseTables(), 1);
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->LastMessage().title, "Database Error");
    EXPECT_EQ(dialogs->LastMessage().text, kDatabaseErrorText);
  }
}

TEST_F(DatabaseStartupTest, BuiltInTables) {
  WriteOneRegisterFile();
  ASSERT_EQ(RunInitialiseTables(), -1);
  EXPECT_EQ(gOptionListIndex[47], 18);
  EXPECT_EQ(gOptionLists[18], "0\\Big-Endian\\-1\\Little-Endian");
  EXPECT_EQ(gOptionListIndex[22], 4110);
  EXPECT_EQ(gOptionListIndex[29], 4107);
  EXPECT_EQ(gOptionListIndex[256], 4111);
  // -1 means the register has no list; index 512 shows the table reaches register 512.
  EXPECT_EQ(gOptionListIndex[100], -1);
  EXPECT_EQ(gOptionListIndex[512], -1);
  for (int r : {3, 4}) EXPECT_EQ(gOptionListIndex[r], 3);
  for (int r : {10, 11, 12}) EXPECT_EQ(gOptionListIndex[r], 8);
  for (int r : {127, 255, 262}) EXPECT_EQ(gOptionListIndex[r], 4096);
  for (int r : {41, 201, 202}) EXPECT_EQ(gOptionListIndex[r], 8192);

  // The samples sit on block edges: 0–63 U, 64–127 P, 128 U, 192–255 P, 256–319 U, 320–383 P, and
  // 384 and 511 U.
  const std::pair<int, const char*> protection[] = {{0, "U"},   {63, "U"},  {64, "P"},  {127, "P"},
                                                    {128, "U"}, {192, "P"}, {255, "P"}, {256, "U"},
                                                    {319, "U"}, {320, "P"}, {383, "P"}, {384, "U"},
                                                    {511, "U"}};
  for (auto [reg, code] : protection) EXPECT_EQ(gRegisterProtection[reg], code) << reg;

  EXPECT_EQ(gFixedUnitsText[0], "");
  EXPECT_EQ(gFixedUnitsText[1], "(none)");
  EXPECT_EQ(gFixedUnitsText[2], QString::fromUtf8("µs"));
  EXPECT_EQ(gFixedUnitsText[5], QString::fromUtf8("°C"));
  EXPECT_EQ(gFixedUnitsText[6], "cSt");
  EXPECT_EQ(gFixedUnitsText[7], "");
  EXPECT_EQ(gFixedUnitsText[16], "");
}

TEST_F(DatabaseStartupTest, BuiltInListShapes) {
  WriteOneRegisterFile();
  ASSERT_EQ(RunInitialiseTables(), -1);
  // Pairs of value and text, no separator at either end.
  const int pairs[26] = {5, 5, 2, 4, 8, 20, 2, 8, 13, 2, 2, 5, 6, 3, 9, 23, 4, 2, 2, 2, 14, 3, 2, 2, 5, 6};
  for (int i = 0; i < 26; ++i) {
    const QStringList fields = gOptionLists[i].split('\\');
    EXPECT_EQ(fields.size(), 2 * pairs[i]) << "list " << i;
  }
  // Only lists 0 to 25 are built in. ASSERT stops at the first non-empty list and names it.
  for (int i = 26; i <= 512; ++i) ASSERT_TRUE(gOptionLists[i].isEmpty()) << i;
  EXPECT_TRUE(gOptionLists[8].contains("\\6\\20 mA\\8*\\ref density 2\\"));
  EXPECT_TRUE(gOptionLists[14].startsWith("1\\override line density value\\"));
  EXPECT_TRUE(gOptionLists[14].contains("\\8\\take Q measurement\\16*\\override time period B\\&h20*\\(unused)"));
  EXPECT_TRUE(gOptionLists[15].contains("\\&H8000&\\status registers not updating - assume the worst\\"));
  EXPECT_TRUE(gOptionLists[15].endsWith("\\&H80000000\\FRAM1 ACK/data error"));
  EXPECT_EQ(gOptionLists[2], QString::fromUtf8("32\\°C\\33\\°F"));
  EXPECT_EQ(gOptionLists[1], QString::fromUtf8("6\\PSI\\7\\bar\\10\\kg/cm²\\11\\Pa\\12\\kPa"));
}
