/*
 * Checks how the program recognises the /ARC command that runs a conversion: exact upper-case /ARC
 * followed by a name, a unit type and a path, given either as one line or as the arguments main
 * receives.
 */
#include <gtest/gtest.h>

#include "registertools/CommandLine.h"
#include "support/TestEnvironment.h"

TEST(CommandLineTest, OnlyACompleteArcCommandIsHandled) {
  // result is -1 for a complete command and 0 otherwise. Only /ARC in exact case as the first word
  // counts. Everything after the unit type, inner blanks included, is the path, with outer blanks
  // and tabs trimmed.
  const struct {
    const char* line;
    int result;
    const char* name;
    const char* unitType;
    const char* path;
  } cases[] = {
      {"", 0, "", "", ""},
      {"   ", 0, "", "", ""},
      {"/ARC", 0, "", "", ""},
      {"/ARC dump 3", 0, "", "", ""},
      {"/ARC dump 3   ", 0, "", "", ""},
      {"/arc dump 3 /tmp/values.txt", 0, "", "", ""},
      {"/ARCX dump 3 /tmp/values.txt", 0, "", "", ""},
      {"-x /ARC dump 3 /tmp/values.txt", 0, "", "", ""},
      {"/ARC dump 3 /tmp/values.txt", -1, "dump", "3", "/tmp/values.txt"},
      {" \t/ARC\tdump  -1   /tmp/my values.txt \t", -1, "dump", "-1", "/tmp/my values.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A complete command converts; that is tested with its input files.
    if (c.result == 0) {
      // A line that is not a complete command is not handled and returns 0.
      EXPECT_EQ(ProcessCommandLine(QString::fromLatin1(c.line)), 0);
    }
    ArcCommand command;
    EXPECT_EQ(ParseArcCommand(QString::fromLatin1(c.line), &command), c.result != 0);
    if (c.result == 0) continue;
    EXPECT_EQ(command.name, c.name);
    EXPECT_EQ(command.unitType, c.unitType);
    EXPECT_EQ(command.path, c.path);
  }
}

TEST(CommandLineTest, ArgumentsAsMainReceivesThemAreJoinedByBlanks) {
  // The arguments after the program name are joined by blanks, so /tmp/my and values.txt form one
  // path; with argc 4 the path is missing.
  const char* arc[] = {"varnel6", "/ARC", "dump", "5", "/tmp/my", "values.txt"};
  EXPECT_TRUE(IsArcCommandLine(6, arc));
  EXPECT_FALSE(IsArcCommandLine(4, arc));
  const char* lower[] = {"varnel6", "/arc", "dump", "5", "/tmp/values.txt"};
  EXPECT_FALSE(IsArcCommandLine(5, lower));
  EXPECT_FALSE(IsArcCommandLine(1, arc));
}

TEST(CommandLineTest, TheTestProgramsOwnCommandLineStartsNormally) {
  EXPECT_EQ(ProcessCommandLine(), 0);
}
