/*
 * Tests the database file reader, mostly through the fixture's Load, which reads a list of lines,
 * and through ImportDatabase on files written to disk. Lines start with DEFINITION, LOCATION or
 * OPTION, and LOCATION and OPTION give registers and availability through defined constants
 * combined by OR, AND, NOT and parentheses. Load returns false if any line cannot be interpreted,
 * but every bad line is logged and the rest is still read. Log lines are read back through
 * LogLines, and malformed expressions also raise message boxes collected in dialogs->messages.
 */
#include <gtest/gtest.h>

#include "device/DatabaseTestSupport.h"

namespace {

// Every box counted by a case must carry this text, the application title and an OK button only.
const QString kExpressionBox = "Database error - found invalid boolean expression in line!";

// The constants that the example lines use.
const QStringList kDefinitions = {
    "DEFINITION UT_TUBE = 14",     "DEFINITION UT_FORK = 128",          "DEFINITION UT_OLD = 2",
    "DEFINITION CT_INTEGER = 1",   "DEFINITION DT_OPTION = 7",          "DEFINITION UNITS_NONE = 255",
    "DEFINITION PROT_NONE = 0",    "DEFINITION NO = 0",                 "DEFINITION YES = 1",
    "DEFINITION REG_DENSITY_UNITS = 3", "DEFINITION A = 1",             "DEFINITION B = 2",
    "DEFINITION SEVEN = 7",        "DEFINITION REG_BIG = 512",          "DEFINITION REG_NEG = -1",
    "DEFINITION REG_SIM = 40",
};

// The fields after availability: comms type, display type, units, protection, the always and
// dynamic read-only flags, simulation base 92& (read as a 32-bit integer) and variance 0.
const QString kTail = ", CT_INTEGER, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, 92&, 0";

// One reader case. The name becomes the test name suffix, and accepted is what Load must return.
struct LineCase {
  const char* name;
  QString line;
  bool accepted;
  QStringList log;    // lines after the definitions
  int boxes;          // expression message boxes
  int availability;   // of register 3 when accepted (-1: not checked)
};

class DatabaseLineTest : public DatabaseFileTest, public ::testing::WithParamInterface<LineCase> {};

}  // namespace

// Each case loads the definitions plus its one line. A refused line must leave register 3 without
// a description, so nothing partial is stored.
TEST_P(DatabaseLineTest, InterpretsOneLine) {
  const LineCase& c = GetParam();
  EXPECT_EQ(Load(kDefinitions + QStringList{c.line}), c.accepted);
  EXPECT_EQ(LogLines(), c.log);
  EXPECT_EQ(dialogs->messages.size(), c.boxes);
  for (const MessageRequest& m : dialogs->messages) {
    EXPECT_EQ(m.text, kExpressionBox);
    EXPECT_EQ(m.title, Dialogs::ApplicationTitle());
    EXPECT_EQ(Msg::Buttons(m.style), Msg::OKOnly);
  }
  if (c.availability >= 0) {
    EXPECT_EQ(db->Location(3)->Availability, c.availability);
  }
  if (!c.accepted) {
    EXPECT_TRUE(db->Location(3)->Description.isEmpty());
  }
}

// Names register 3 through REG_DENSITY_UNITS with its quoted description; each case appends its
// availability expression.
const QString kLoc = "LOCATION REG_DENSITY_UNITS, \"Line density units\", ";

// Worked values: (14 OR 128) AND NOT 2 is 142 with bit 2 cleared, 140; 7 AND NOT 2 is 5; &H10 or 3
// and not 1 is 18; ((1 OR 2) AND 7) OR 128 is 131. A OR NOT B gives a value outside 0..255, so the
// line is refused, as is 256. Two operands side by side, or a close after every pair, cost one box
// and give 1. A close before a later pair, a close before any open, or an open never closed
// refuses the line. A version with a comment attached and no space is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, DatabaseLineTest,
    ::testing::Values(
        LineCase{"Example", kLoc + "(UT_TUBE OR UT_FORK) AND NOT UT_OLD" + kTail + ", 105 ' units", true, {}, 0, 140},
        LineCase{"LowerCaseKeyword", "location REG_DENSITY_UNITS, \"x\", 255" + kTail, false,
                 {"Unable to interpret line: location REG_DENSITY_UNITS, \"x\", 255" + kTail}, 0, -1},
        LineCase{"UnknownKeyword", "LOCATOIN REG_DENSITY_UNITS", false,
                 {"Unable to interpret line: LOCATOIN REG_DENSITY_UNITS"}, 0, -1},
        LineCase{"OrNotLeavesByte", kLoc + "A OR NOT B" + kTail, false,
                 {"Unable to interpret line: " + kLoc + "A OR NOT B" + kTail}, 0, -1},
        LineCase{"AndNot", kLoc + "SEVEN AND NOT B" + kTail, true, {}, 0, 5},
        LineCase{"NumbersAndCase", kLoc + "&H10 or 3 and not 1" + kTail, true, {}, 0, 18},
        LineCase{"TwoOperands", kLoc + "A B" + kTail, true, {}, 1, 1},
        LineCase{"SpacesInsideParentheses", kLoc + "( A OR B )" + kTail, true,
                 {"Defined constant name not found: "}, 1, 0},
        LineCase{"NotFirst", kLoc + "NOT A" + kTail, true, {"Defined constant name not found: NOT"}, 2, 0},
        LineCase{"TrailingOperator", kLoc + "A OR" + kTail, true, {"Defined constant name not found: "}, 0, 1},
        LineCase{"NestedParentheses", kLoc + "((A OR B) AND SEVEN) OR UT_FORK" + kTail, true, {}, 0, 131},
        LineCase{"UnclosedParenthesis", kLoc + "(A OR B" + kTail, false,
                 {"Unable to interpret line: " + kLoc + "(A OR B" + kTail}, 0, -1},
        LineCase{"CloseAfterEveryPairIsAWord", kLoc + "(A) )" + kTail, true, {}, 1, 1},
        LineCase{"CloseBeforeALaterPair", kLoc + "(A) ) OR (B)" + kTail, false,
                 {"Unable to interpret line: " + kLoc + "(A) ) OR (B)" + kTail}, 0, -1},
        LineCase{"PairsSideBySide", kLoc + "(A) OR (B) OR ((SEVEN AND NOT A))" + kTail, true, {}, 0, 7},
        LineCase{"CloseBeforeOpen", kLoc + "A) OR (B" + kTail, false,
                 {"Unable to interpret line: " + kLoc + "A) OR (B" + kTail}, 0, -1},
        LineCase{"ByteOutOfRange", kLoc + "256" + kTail, false,
                 {"Unable to interpret line: " + kLoc + "256" + kTail}, 0, -1},
        LineCase{"UndefinedCodeCountsAsZero", kLoc + "A, CT_MISSING, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, 1&, 0",
                 true, {"Defined constant name not found: CT_MISSING"}, 0, 1},
        LineCase{"ElevenFields", kLoc + "A" + kTail, true, {}, 0, 1},
        LineCase{"VersionNotANumber", kLoc + "A" + kTail + ", abc", false,
                 {"Unable to interpret line: " + kLoc + "A" + kTail + ", abc"}, 0, -1},
        LineCase{"AttachedCommentInVersion", kLoc + "A" + kTail + ", 105 'units", false,
                 {"Unable to interpret line: " + kLoc + "A" + kTail + ", 105 'units"}, 0, -1},
        LineCase{"SimIntegerNotANumber", kLoc + "A, CT_INTEGER, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, x&, 0", false,
                 {"Unable to interpret line: " + kLoc + "A, CT_INTEGER, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, x&, 0"},
                 0, -1},
        LineCase{"LoneQuoteDescription", "LOCATION REG_DENSITY_UNITS, \", A" + kTail, false,
                 {"Unable to interpret line: LOCATION REG_DENSITY_UNITS, \", A" + kTail}, 0, -1},
        LineCase{"DefinitionValueTooBig", "DEFINITION BIG = 32768", false,
                 {"Unable to interpret line: DEFINITION BIG = 32768"}, 0, -1}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The option's UT_TUBE OR UT_FORK gives 14 | 128 = 142, and its UTF-8 description keeps its
// non-ASCII sign. The 105 after the variance becomes the required software issue, while the '
// comment after it is dropped. The 16 definitions fit a definition capacity of 20.
TEST_F(DatabaseFileTest, ExampleLinesStoreTheirRecordAndOption) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{
      kLoc + "(UT_TUBE OR UT_FORK) AND NOT UT_OLD" + kTail + ", 105 ' units",
      "OPTION REG_DENSITY_UNITS, 92, \"kg/m³\", UT_TUBE OR UT_FORK"}));
  const RegisterLocation* loc = db->Location(3);
  EXPECT_EQ(loc->Description, "Line density units");
  EXPECT_EQ(loc->CommsType, kCommsInt);
  EXPECT_EQ(loc->DisplayType, kDisplayOption);
  EXPECT_EQ(loc->UnitsType, 255);
  EXPECT_FALSE(loc->AlwaysReadOnly);
  EXPECT_EQ(loc->SimBaseValue, QVariant::fromValue<int32_t>(92));
  EXPECT_EQ(loc->SimVariance, QVariant(QString("0")));
  EXPECT_EQ(loc->RequiredSWIssue, 105);
  const RegisterOption* opt = db->Option(3, 0);
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->Value, 92);
  EXPECT_EQ(opt->Description, QString::fromUtf8("kg/m³"));
  EXPECT_EQ(opt->Availability, 142);
  EXPECT_EQ(db->DefinitionCount(), kDefinitions.size());
  EXPECT_EQ(db->DefinitionCapacity(), 20);
}

// Plain decimals, a ! suffix, &H...& and exponents give doubles, and a & suffix gives a 32-bit
// integer. &HFFFF without & is read as 16 bits, giving -1. Quotes are stripped to leave a string,
// and an empty field gives 0.0.
TEST_F(DatabaseFileTest, SimulationValueLiterals) {
  struct Case {
    QString field;
    QVariant expected;
  };
  const Case cases[] = {
      {"12.5", QVariant(12.5)},        {"12.5!", QVariant(12.5)},  {"7&", QVariant::fromValue<int32_t>(7)},
      {"&H10&", QVariant(16.0)},       {"&HFFFF", QVariant(-1.0)}, {"\"SIM\"", QVariant(QString("SIM"))},
      {"", QVariant(0.0)},             {"-3&", QVariant::fromValue<int32_t>(-3)}, {"1.5E3", QVariant(1500.0)},
      {"\"SIM V1\"", QVariant(QString("SIM V1"))},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(kDefinitions + QStringList{
        "LOCATION REG_SIM, \"s\", A, CT_INTEGER, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, " + c.field + ", 0"}))
        << c.field.toStdString();
    const QVariant v = db->Location(40)->SimBaseValue;
    // Values of different numeric types can compare equal, so the type is checked as well.
    EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.field.toStdString();
    EXPECT_EQ(v, c.expected) << c.field.toStdString();
  }
  EXPECT_TRUE(LogLines().isEmpty());
}

// Option values are 32-bit, so 32768 stays positive. &H8000& is 32768, while &H8000 is read as 16
// bits and gives -32768. Halves round to even, 2.5 to 2 and 3.5 to 4, and text that is no number
// gives 0. 2147483648 does not fit, so its line is refused.
TEST_F(DatabaseFileTest, OptionValues) {
  const std::pair<QString, int32_t> good[] = {
      {"32768", 32768},           {"&H8000&", 32768}, {"&H8000", -32768}, {"&H80000000", INT32_MIN},
      {"-2147483648", INT32_MIN}, {"2.5", 2},         {"3.5", 4},         {"x", 0}, {"-1", -1}};
  for (auto [text, value] : good) {
    // Cleared each round so the option lands at index 0 of a fresh list.
    db->Init();
    ASSERT_TRUE(Load(kDefinitions + QStringList{"LOCATION REG_SIM, \"s\", A" + kTail,
                                                "OPTION REG_SIM, " + text + ", \"t\", A"}))
        << text.toStdString();
    EXPECT_EQ(db->Option(40, 0)->Value, value) << text.toStdString();
  }
  EXPECT_FALSE(Load(kDefinitions + QStringList{"OPTION REG_SIM, 2147483648, \"t\", A"}));
  EXPECT_EQ(LogLines().last(), "Unable to interpret line: OPTION REG_SIM, 2147483648, \"t\", A");
}

// The register field is looked up as a constant name. Digits are not found, so they are logged and
// count as 0, and the record goes to register 0.
TEST_F(DatabaseFileTest, RegisterInDigitsLandsOnRegisterZero) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{"LOCATION 3, \"digits\", A" + kTail}));
  EXPECT_EQ(LogLines(), QStringList{"Defined constant name not found: 3"});
  EXPECT_EQ(db->Location(0)->Description, "digits");
  EXPECT_TRUE(db->Location(3)->Description.isEmpty());
}

// Register 40 gives the file one register in the map. 512 and -1 are dropped without a log line,
// and so are their options.
TEST_F(DatabaseFileTest, RegistersOutsideTheMapAreIgnoredSilently) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{"LOCATION REG_SIM, \"in the map\", A" + kTail,
                                              "LOCATION REG_BIG, \"big\", A" + kTail,
                                              "LOCATION REG_NEG, \"neg\", A" + kTail,
                                              "OPTION REG_BIG, 1, \"on\", A", "OPTION REG_NEG, 1, \"on\", A"}));
  EXPECT_TRUE(LogLines().isEmpty());
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) ASSERT_EQ(db->OptionList(r)->Count, 0);
}

// Fields split at every comma, quoted or not. The description keeps its opening quote, and units"
// is taken as the availability constant, which counts as 0. A becomes the comms type, and each
// later field shifts one place, leaving 92& as the variance.
TEST_F(DatabaseFileTest, CommaInDescriptionShiftsFields) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{kLoc.left(kLoc.size() - 3) + ", units\", A" + kTail}));
  const RegisterLocation* loc = db->Location(3);
  EXPECT_EQ(loc->Description, "\"Line density units");
  EXPECT_EQ(LogLines(), QStringList{"Defined constant name not found: units\""});
  EXPECT_EQ(loc->Availability, 0);       // the description's tail
  EXPECT_EQ(loc->CommsType, kCommsInt);          // A
  EXPECT_EQ(loc->SimVariance.toString(), "92&");
}

// A second DEFINITION of A is stored as a new entry at the end, but lookup finds the first one, so
// availability is 1.
TEST_F(DatabaseFileTest, RepeatedDefinitionKeepsFirstValue) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{"DEFINITION A = 9", "LOCATION REG_SIM, \"s\", A" + kTail}));
  EXPECT_EQ(db->Location(40)->Availability, 1);
  EXPECT_EQ(db->DefinitionCount(), kDefinitions.size() + 1);
  EXPECT_EQ(db->DefinitionAt(kDefinitions.size()).Value, 9);
}

// A file that stores no register of the map is refused: an empty map would
// pass every device off as not responding.
TEST_F(DatabaseFileTest, FileWithoutAnyRegisterIsRefused) {
  // Whitespace and comment lines, an empty file, an option alone and a record outside the map each
  // leave the map empty, and only the no-register line is logged.
  const QByteArray kNoRegister[] = {
      "\r\n   \r\n\t\t\r\n\t  ' comment\r\n' another\r\n\t   \r\n",
      "",
      "DEFINITION R = 7\r\nOPTION R, 1, \"x\", 255\r\n",
      "DEFINITION R = 512\r\nDEFINITION N = 0\r\nLOCATION R, \"outside\", 255, N, N, N, N, N, N, 0, 0\r\n",
  };
  for (const QByteArray& content : kNoRegister) {
    SCOPED_TRACE(content.toStdString());
    // The log is removed for each file so each round sees only its own message.
    QFile::remove(gErrorLogPath);
    const QString path = WriteFile(content);
    EXPECT_FALSE(db->ImportDatabase(path));
    EXPECT_EQ(LogLines(), QStringList{"No register defined in " + path});
  }
  EXPECT_TRUE(db->ImportDatabase(WriteOneRegisterFile()));
}

// CR LF (the shipped file), CR alone and LF alone each end a line; the last
// line needs no end.
TEST_F(DatabaseFileTest, LineEnds) {
  const char* kEnds[] = {"\r\n", "\r", "\n"};
  for (const char* end : kEnds) {
    SCOPED_TRACE(QByteArray(end).toHex().toStdString());
    // Definitions, an empty line and the record come first, then a last DEFINITION with no line
    // end, which must still count.
    QByteArray content = kDefinitions.join(end).toLatin1() + end + end + "LOCATION REG_SIM, \"r\", A" +
                         kTail.toLatin1() + end + "DEFINITION C = 3";
    ASSERT_TRUE(db->ImportDatabase(WriteFile(content)));
    EXPECT_EQ(db->DefinitionCount(), kDefinitions.size() + 1);
    EXPECT_EQ(db->Location(40)->Description, "r");
    EXPECT_EQ(db->Location(40)->SimVariance.toString(), "0");  // no line end left in the last field
  }
  // Mixed in one file; LF CR is two ends with an empty line between.
  ASSERT_TRUE(db->ImportDatabase(WriteFile(kDefinitions.join("\n\r").toLatin1() + "\r\r\nLOCATION REG_SIM, \"m\", A" +
                                           kTail.toLatin1() + "\n")));
  EXPECT_EQ(db->Location(40)->Description, "m");
  EXPECT_TRUE(LogLines().isEmpty());
}

// The shipped file keeps its CR LF line ends in the repository.
TEST_F(DatabaseFileTest, ShippedFileUsesCrLf) {
  QFile f(VARNEL_SOURCE_DIR "/data/database.vdb");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // More than 100 CR LF pairs, and equal counts mean there is no lone CR or LF.
  EXPECT_GT(bytes.count("\r\n"), 100);
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
}

// A register's option list holds as many options as its 16-bit storage can;
// one more is a line that cannot be taken, never an abort.
TEST_F(DatabaseFileTest, OptionListBeyondItsStorageIsRefused) {
  // kMaxCount options fill the list. The next one, whose value equals kMaxCount and shows as 32752
  // in the log, is refused.
  QStringList lines = kDefinitions;
  lines << "LOCATION REG_SIM, \"many\", A" + kTail;
  const int kOptions = RegisterOptionList::kMaxCount + 1;
  for (int i = 0; i < kOptions; ++i) lines << "OPTION REG_SIM, " + QString::number(i) + ", \"o\", A";
  EXPECT_FALSE(Load(lines));
  EXPECT_EQ(LogLines(), QStringList{"Unable to interpret line: OPTION REG_SIM, 32752, \"o\", A"});
  ASSERT_EQ(db->OptionList(40)->Count, RegisterOptionList::kMaxCount);
  EXPECT_EQ(db->Option(40, RegisterOptionList::kMaxCount - 1)->Value, RegisterOptionList::kMaxCount - 1);
  // A full list makes AddOption fail, while a register outside the map still returns true with
  // nothing stored.
  EXPECT_FALSE(db->AddOption(40, 1, "more", 255));
  EXPECT_TRUE(db->AddOption(512, 1, "outside the map is ignored", 255));
}

// The size check comes before reading: one byte over kMaxDatabaseFileBytes refuses the file with
// its own log line.
TEST_F(DatabaseFileTest, FileLargerThanAnyMapIsRefusedUnread) {
  const QString path = WriteOneRegisterFile();
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(CDatabase::kMaxDatabaseFileBytes + 1));  // a sparse tail of NUL bytes
  }
  EXPECT_FALSE(db->ImportDatabase(path));
  EXPECT_EQ(LogLines(), QStringList{"Database file too large: " + path});
  // A device without a size is read only up to the limit.
  QFile::remove(gErrorLogPath);
  EXPECT_FALSE(db->ImportDatabase("/dev/zero"));
  EXPECT_EQ(LogLines(), QStringList{"Database file too large: /dev/zero"});
}

// Long expressions and deep nesting are taken in one pass, with the same
// values as short ones.
TEST_F(DatabaseFileTest, LongAndDeepAvailabilityExpressions) {
  // The flat chain alternates OR (1 AND 7) with AND 7 and stays at 1. The deep one wraps B = 2 in
  // 100000 pairs and ORs A, giving 3. Neither raises a box.
  const int kWords = 100000;
  QString flat = "A";
  for (int i = 1; i < kWords; ++i) flat += (i % 2) ? " OR (A AND SEVEN)" : " AND SEVEN";
  const QString deep = QString(kWords, QChar('(')) + "B" + QString(kWords, QChar(')')) + " OR A";
  ASSERT_TRUE(Load(kDefinitions + QStringList{"LOCATION REG_SIM, \"flat\", " + flat + kTail,
                                              "LOCATION REG_DENSITY_UNITS, \"deep\", " + deep + kTail}));
  EXPECT_EQ(db->Location(40)->Availability, 1);
  EXPECT_EQ(db->Location(3)->Availability, 3);
  EXPECT_TRUE(dialogs->messages.isEmpty());
}

// Leading tabs and runs of spaces between fields are accepted, and the two spaces inside the
// quoted description become one.
TEST_F(DatabaseFileTest, TabsAndSpacesBetweenWords) {
  ASSERT_TRUE(Load(kDefinitions + QStringList{
      "\t\tLOCATION   REG_SIM,   \"two  spaces\"  , A ,CT_INTEGER, DT_OPTION, UNITS_NONE, PROT_NONE, NO, NO, 1&, 0"}));
  EXPECT_EQ(db->Location(40)->Description, "\"two spaces\" ");  // space before a comma stays in the field
  EXPECT_EQ(db->Location(40)->Availability, 1);
}

// Both bad lines are logged in order and Load reports false, while the good line between them is
// still stored.
TEST_F(DatabaseFileTest, EveryBadLineIsLoggedAndTheRestStillRead) {
  EXPECT_FALSE(Load(kDefinitions + QStringList{"\tBAD one", "LOCATION REG_SIM, \"s\", A" + kTail, "BAD two"}));
  EXPECT_EQ(LogLines(), (QStringList{"Unable to interpret line: BAD one", "Unable to interpret line: BAD two"}));
  EXPECT_EQ(db->Location(40)->Description, "s");
}

// A file that cannot be opened is only logged, with no message box.
TEST_F(DatabaseFileTest, MissingFileIsLogged) {
  const QString path = QDir(ProgramDir()).filePath("none.vdb");
  EXPECT_FALSE(db->ImportDatabase(path));
  EXPECT_EQ(LogLines(), QStringList{"Unable to open " + path + " for importing database!"});
  EXPECT_TRUE(dialogs->messages.isEmpty());
}

// The small fixture covers a UTF-8 option, a double simulation base with a variance, a text
// record, a bits display, and the option values 32768 and INT32_MIN.
TEST_F(DatabaseFileTest, SmallFixtureFile) {
  EXPECT_TRUE(db->ImportDatabase(VARNEL_TEST_DATA_DIR "/database_small.vdb"));
  EXPECT_TRUE(LogLines().isEmpty());
  EXPECT_EQ(db->Location(5)->Description, "Temperature units");
  EXPECT_EQ(db->Location(5)->Availability, 255);
  ASSERT_EQ(db->OptionList(5)->Count, 2);
  EXPECT_EQ(db->Option(5, 1)->Description, QString::fromUtf8("°F"));
  EXPECT_EQ(db->Location(257)->SimBaseValue, QVariant(998.2));
  EXPECT_EQ(db->Location(257)->SimVariance.toString(), "0.2");
  EXPECT_TRUE(db->Location(257)->AlwaysReadOnly);
  EXPECT_EQ(db->Location(267)->SimBaseValue, QVariant(QString("SIMV9.99")));
  EXPECT_EQ(db->Location(267)->CommsType, kCommsText8);
  EXPECT_EQ(db->Location(256)->DisplayType, kDisplayBits);
  EXPECT_EQ(db->OptionIndexFromValue(256, 32768), 1);
  EXPECT_EQ(db->Option(256, 2)->Value, INT32_MIN);
  EXPECT_EQ(db->Option(256, 2)->Availability, 1);
}
