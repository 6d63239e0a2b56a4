/*
 * Checks how dump text is split into lines, how each line is classified as a register line, where
 * the raw part of a dump starts, and that a dump written through the fixture reads back into the
 * database's values. AllLines and AllRegisterLines drain a TextLineFile or a DumpFileReader into a
 * list, so each test compares whole sequences rather than single reads. The fixture tests write a
 * dump with the text manager, then open that same file with a fresh DumpFileReader.
 */
#include "registertools/DumpFileReader.h"

#include <cmath>

#include "base/VbNumber.h"
#include "registertools/DumpFixture.h"
#include "registertools/RegisterGroups.h"
#include "registertools/TextLineFile.h"

namespace {

using Status = DumpRegisterLine::Status;

// Reads until AtEnd, so an empty text yields an empty list, not one empty line.
QList<QString> AllLines(const QByteArray& text) {
  TextLineFile file;
  file.SetText(text);
  QList<QString> lines;
  while (!file.AtEnd()) lines << file.ReadLine();
  return lines;
}

// Next fills the same line object on each call and returns false once no register line is left.
QList<DumpRegisterLine> AllRegisterLines(DumpFileReader& reader) {
  QList<DumpRegisterLine> lines;
  DumpRegisterLine line;
  while (reader.Next(line)) lines << line;
  return lines;
}

// The empty subclass gives TEST_F the fixture's simulated register map and its dump.txt.
class DumpFileReaderTest : public DumpFixture {};

}  // namespace

// CR, LF and CR LF each end one line, and a final line end adds no empty line: "a\r\r\n" is a CR,
// then a CR LF, giving "a" and "". The last case expects the byte to be read as Latin-1, with the
// tab and trailing space kept.
TEST(TextLineFileTest, EveryLineEndEndsOneLine) {
  const struct {
    QByteArray text;
    QList<QString> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"a\r\r\n", {"a", ""}},
      {"", {}},
      {"\xb0" "C\tx ", {QString::fromLatin1("\xb0" "C\tx ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(AllLines(c.text), c.lines);
  }
}

// Blank lines and "!" lines are not register lines. A register line with no leading number, or
// with a leading tab, gives NoNumber and reg -1, while leading spaces are allowed. 512 and a
// 20-digit number give OutOfRange, and leading zeros are accepted. The value starts after the
// first "=" and stops before a parenthesised remark, so "a = b (c)" gives "a = b". Trailing spaces
// are trimmed but a trailing tab is kept.
TEST(DumpFileReaderGrammarTest, LinesAreClassifiedByTheGrammar) {
  const struct {
    const char* line;
    bool registerLine;
    Status status;
    int16_t reg;
    const char* value;
  } cases[] = {
      {"", false, {}, -1, ""},
      {"      ", false, {}, -1, ""},
      {"! Register", false, {}, -1, ""},
      {"   !      HART board fitted", false, {}, -1, ""},
      {"3 - Line density units = 92 (kg/m3)", true, Status::Value, 3, "92"},
      {"   257 - Line density = 998.2   ", true, Status::Value, 257, "998.2"},
      {"\t257 - Line density = 998.2", true, Status::NoNumber, -1, ""},
      {"Line density = 998.2", true, Status::NoNumber, -1, ""},
      {"512 - x = 1", true, Status::OutOfRange, -1, ""},
      {"0000000000000000007 - x = 1", true, Status::Value, 7, "1"},
      {"99999999999999999999 = 1", true, Status::OutOfRange, -1, ""},
      {"5 - Temperature units 32", true, Status::NoEquals, 5, ""},
      {"5=32", true, Status::Value, 5, "32"},
      {"267 - Name = my (first) unit", true, Status::Value, 267, "my"},
      {"267 - Name = a = b (c)", true, Status::Value, 267, "a = b"},
      {"267 - Name =", true, Status::Value, 267, ""},
      {"256 - Status = &H00008021 (see list)", true, Status::Value, 256, "&H00008021"},
      {"12 - x = <REG READ exception>", true, Status::ReadException, 12, ""},
      {"12 - x = 1\t", true, Status::Value, 12, "1\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DumpRegisterLine line;
    // ASSERT ends this case on a mismatch, so the fields of a non-register line are never
    // compared.
    ASSERT_EQ(ParseDumpLine(QString::fromLatin1(c.line), line), c.registerLine);
    if (!c.registerLine) continue;
    EXPECT_EQ(line.status, c.status);
    EXPECT_EQ(line.reg, c.reg);
    EXPECT_EQ(line.valueText, c.value);
  }
}

// The heading may appear anywhere in a line and in any letter case. Only register lines after it
// are returned: register 1 above it is skipped, and the "!" comment and the blank line are not
// returned. "Register Dump" without "Raw" gives NoRawPart.
TEST(DumpFileReaderGrammarTest, RawPartStartsAfterItsHeadingInAnyLetterCase) {
  const struct {
    QByteArray text;
    DumpFileReader::OpenResult result;
    QList<int16_t> registers;
  } cases[] = {
      {"1 - before = 1\r\n    raw register dump\r\n2 - after = 2\r\n", DumpFileReader::OpenResult::Opened, {2}},
      {"Health check\r\n\t\tRegister Dump\r\n1 = 1\r\n", DumpFileReader::OpenResult::NoRawPart, {}},
      {"", DumpFileReader::OpenResult::NoRawPart, {}},
      {"x RAW REGISTER DUMP y\n! c\n\n3 = 3\n4 = 4", DumpFileReader::OpenResult::Opened, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    DumpFileReader reader;
    EXPECT_EQ(reader.OpenText(c.text), c.result);
    QList<int16_t> registers;
    for (const DumpRegisterLine& line : AllRegisterLines(reader)) registers << line.reg;
    EXPECT_EQ(registers, c.registers);
  }
  DumpFileReader reader;
  EXPECT_EQ(reader.Open("/no/such/dump.txt"), DumpFileReader::OpenResult::CannotOpen);
}

// One group is dumped with CR LF, then copied with LF and with CR ends. The heading written in
// front always ends in LF, so the CR copy also mixes line ends. All three must give the same
// register and value pairs.
TEST_F(DumpFileReaderTest, FileReadsTheSameWithEveryLineEnd) {
  Create(false);
  DumpGroupByEntry("Analog details", {});
  const QByteArray crlf = Written();
  ASSERT_TRUE(crlf.contains("\r\n"));
  QByteArray lf = crlf;
  lf.replace("\r\n", "\n");
  QByteArray cr = crlf;
  cr.replace("\r\n", "\r");

  QList<QList<std::pair<int16_t, QString>>> results;
  for (const QByteArray& text : {crlf, lf, cr}) {
    QFile f(Path("edited.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("                    Raw Register Dump\n" + text);
    f.close();
    DumpFileReader reader;
    ASSERT_EQ(reader.Open(Path("edited.txt")), DumpFileReader::OpenResult::Opened);
    QList<std::pair<int16_t, QString>> values;
    for (const DumpRegisterLine& line : AllRegisterLines(reader)) values << std::pair(line.reg, line.valueText);
    results << values;
  }
  EXPECT_EQ(results[0].size(), 8);  // 10, 140, 141, 11, 12, then the units lines 3, 3, 5
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
}

// Covers the legacy unit and unit type 5, each in tab and fixed layout. Every read value is
// interpreted by the text manager and compared with the database: text by string, numbers within a
// relative 1e-6.
TEST_F(DumpFileReaderTest, WrittenDumpReadsBackIntoTheValuesItRecords) {
  for (int32_t unit : {kUnitLegacy, 5}) {
    for (bool tab : {true, false}) {
      SCOPED_TRACE(testing::Message() << unit << (tab ? " tab" : " fixed"));
      SetUnit(unit, 108);
      Create(tab);
      DumpAllRegisters({});
      // Closes the dump so the reader sees all of it; the returned bytes are not needed here.
      Written();

      DumpFileReader reader;
      ASSERT_EQ(reader.Open(Path("dump.txt")), DumpFileReader::OpenResult::Opened);
      int count = 0;
      for (const DumpRegisterLine& line : AllRegisterLines(reader)) {
        SCOPED_TRACE(line.text.toStdString());
        ASSERT_EQ(line.status, Status::Value);
        ++count;
        const QVariant read = gTextManager().InterpretValue(line.reg, line.valueText);
        const QVariant recorded = gDatabase().GetValue(line.reg);
        if (gDatabase().GetDisplayType(line.reg) == kDisplayText) {
          EXPECT_EQ(read.toString(), recorded.toString());
          continue;
        }
        const std::optional<double> a = ToDouble(read);
        const std::optional<double> b = ToDouble(recorded);
        ASSERT_TRUE(a && b);
        // The tolerance scales with the recorded value, so a recorded 0 must read back as exactly
        // 0.
        EXPECT_NEAR(*a, *b, std::abs(*b) * 1e-6);
      }
      // Guards against a dump that reads back almost empty and so passes the loop trivially.
      EXPECT_GT(count, 20);
    }
  }
}
