/*
 * Tests the command-line conversion "/ARC <name> <unit type> <input>", which turns a text list of
 * register values into a register dump named name.AUTO_REGDUMP beside the input. The fixture
 * copies a database into the program directory, loads it, and writes the input into a folder whose
 * name holds a space. Run passes a line to ProcessCommandLine, which returns -1 when it took the
 * line as a conversion and reports the outcome through its status pointer. The tests compare the
 * output with golden files and check the connected-unit state the run leaves. They also cover
 * failure statuses with their boxes, a full disk, a planted link, and the built program run
 * without a display.
 */
#include "registertools/RegisterFileConversion.h"

#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "device/ConnectedUnit.h"
#include "registertools/CommandLine.h"
#include "registertools/DumpFixture.h"
#include "support/FileTraps.h"
#include "support/ProgramEnd.h"
#include "support/ScriptedDialogs.h"

namespace {

// The exact texts of the boxes shown when the input or output file cannot be opened.
const char kInputError[] = "Unable to open the file for input, please check the filename and path.";
const char kOutputError[] = "Unable to open the file for output, please check the filename and path.";

class RegisterFileConversionTest : public DumpFixture {
 protected:
  void SetUp() override {
    DumpFixture::SetUp();
    // The conversion loads "database.vdb" from the program directory itself.
    ASSERT_TRUE(QFile::copy(VARNEL_TEST_DATA_DIR "/dump_fixture.vdb", Path("database.vdb")));
    gDatabase().Init();
    // The folder name holds a space. The path after the unit type is taken unquoted, spaces and
    // all; a quoted path is refused, as a failure case shows.
    ASSERT_TRUE(QDir(ProgramDir()).mkpath("in dir"));
    input = Path("in dir/values.txt");
    WriteInput(Read(VARNEL_TEST_DATA_DIR "/dump/conversion_input.txt"));
  }
  void WriteInput(const QByteArray& bytes) {
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  int Run(const QString& commandLine) {
    // status starts at -99 so that a run that never sets it is noticed. -1 means the line was
    // taken as a conversion; other lines return 0 with status untouched.
    int status = -99;
    EXPECT_EQ(ProcessCommandLine(commandLine, &status), -1);
    return status;
  }
  // Output lands beside the input and is named from the command line's second word, "conv" here.
  QString Output() const { return Path("in dir/conv.AUTO_REGDUMP"); }

  ScriptedDialogs dialogs;
  QString input;
};

}  // namespace

TEST(FolderOfPathTest, FolderIsEverythingUpToTheLastSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/values.txt", "/a/b/"}, {"values.txt", ""}, {"a/b", "a/"},
      {"/values.txt", "/"},         {"a\\b\\c.txt", ""}, {"/my dir/x y.txt", "/my dir/"},
  };
  // The folder keeps its trailing slash, and a backslash is not a separator, so "a\\b\\c.txt" has
  // no folder.
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfPath(path), folder) << path;
  EXPECT_EQ(ConversionOutputPath("unit7", "/data/values.txt"), "/data/unit7.AUTO_REGDUMP");
}

TEST_F(RegisterFileConversionTest, ConvertsTheInputIntoTheExpectedDumpBesideIt) {
  EXPECT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  ExpectGolden(Read(Output()), "conversion.AUTO_REGDUMP");
  // Besides the dump, the run leaves the connected unit identified with unit type 5 and the
  // software version 107 taken from the input's "V1.07" line, and the port closed.
  EXPECT_EQ(gConnectedUnit().SoftwareVersion(), 107);
  EXPECT_EQ(gConnectedUnit().UnitType(), 5);
  EXPECT_TRUE(gConnectedUnit().IsViscometer() && gConnectedUnit().IsVeltrix() && gConnectedUnit().Identified());
  EXPECT_FALSE(gPortOpen);
}

TEST_F(RegisterFileConversionTest, ConversionRaisesTheLoadAndDumpFlagsForItsOwnRunOnly) {
  gLoadInProgress = gDumpInProgress = false;
  EXPECT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  EXPECT_FALSE(gLoadInProgress || gDumpInProgress);
}

TEST_F(RegisterFileConversionTest, InputWithOtherLineEndsConvertsTheSame) {
  ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  const QByteArray expected = Read(Output());
  const QByteArray crlf = Read(VARNEL_TEST_DATA_DIR "/dump/conversion_input.txt");
  // The stored input uses CRLF line ends. Each pass rewrites it with LF only or CR only and
  // expects byte-identical output.
  for (const char* end : {"\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
    QByteArray text = crlf;
    WriteInput(text.replace("\r\n", end));
    ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
    EXPECT_EQ(Read(Output()), expected);
  }
}

TEST_F(RegisterFileConversionTest, EveryUnitTypeFromMinusOneToSixConverts) {
  for (int unitType = -1; unitType <= 6; ++unitType) {
    SCOPED_TRACE(unitType);
    // The old output is removed so that the existence check reflects this unit type's run.
    QFile::remove(Output());
    EXPECT_EQ(Run("/ARC conv " + QString::number(unitType) + " " + input), kConversionDone);
    EXPECT_EQ(gConnectedUnit().UnitType(), unitType);
    EXPECT_TRUE(QFile::exists(Output()));
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(RegisterFileConversionTest, ATextOverSeveralRegistersIsShownWhole) {
  // The software version spans registers 267 and 268: "V1.0" and "7   ".
  const auto versionLine = [this] {
    for (const QByteArray& line : Lines(Read(Output())))
      if (line.startsWith("267 - ")) return line;
    return QByteArray("<none>");
  };
  ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  EXPECT_EQ(versionLine(), "267 - Software version = V1.07   ");
  const QByteArray full = Read(VARNEL_TEST_DATA_DIR "/dump/conversion_input.txt");
  const struct {
    const char* name;
    QByteArray line268;
    const char* shown;
  } cases[] = {
      {"second part a read exception", "268 268 <Reg read exception>", "267 - Software version = <Reg read exception>"},
      {"second part garbage", "268 268 xyz", "267 - Software version = <Reg read exception>"},
      {"second part blanks", "268 268 20202020", "267 - Software version = V1.0    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray text = full;
    WriteInput(text.replace("268 268 20202037", c.line268));
    ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
    EXPECT_EQ(versionLine(), c.shown);
  }
  // A file that ends inside the text shows the part it has.
  WriteInput(full.left(full.indexOf("268 268")));
  ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  EXPECT_EQ(versionLine(), "267 - Software version = V1.0");
}

TEST_F(RegisterFileConversionTest, ShortInputEndsAtItsEnd) {
  WriteInput("V1.08\r\n0 0 00000002\r\n1 1 00000000\r\n2 2 00000000\r\n3 3 0000005B");
  // The input has no trailing line end, and unit type -1 is accepted.
  ASSERT_EQ(Run("/ARC conv -1 " + input), kConversionDone);
  QList<QByteArray> lines = Lines(Read(Output()));
  // The first six lines are skipped. Registers 1 and 2 produce no line here, and the list ends
  // with a blank line, a trailer line and another blank line.
  EXPECT_EQ(lines.mid(6), (QList<QByteArray>{"0 - API product type = 2 (user K0 & K1)",
                                             "3 - Line density units = 91 (g/cc)", "",
                                             "! Register dump generated by Varnel V6.2", ""}));
}

TEST_F(RegisterFileConversionTest, InputWithoutAFolderPutsTheOutputInTheCurrentFolder) {
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Path("in dir")));
  EXPECT_EQ(Run("/ARC conv 5 values.txt"), kConversionDone);
  // The working folder is restored before the check so later tests keep theirs. The bare input
  // name was resolved in "in dir", so the output is there.
  QDir::setCurrent(saved);
  EXPECT_TRUE(QFile::exists(Output()));
}

TEST_F(RegisterFileConversionTest, EachFailureEndsWithItsStatusAndReason) {
  WriteInput("");
  // A named pipe for the pipe case; the input itself is emptied so the "empty input" case fails
  // too.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
  const QString notAFile = ": it is not a regular file (a folder, a device or a pipe).";
  const struct {
    const char* name;
    QString commandLine;
    // The last seven cases are unit types that fail without a box: not a number, beyond 16 bits,
    // or outside -1 to 6.
    QString message;  // empty: on standard error only
  } cases[] = {
      {"missing input", "/ARC conv 5 " + Path("none.txt"), kInputError},
      {"empty input", "/ARC conv 5 " + input, kInputError},
      {"quoted path", "/ARC conv 5 \"" + Path("in dir/values.txt") + "\"", kInputError},
      {"device input", "/ARC conv 0 /dev/zero", "Nothing was read from /dev/zero" + notAFile},
      {"pipe input", "/ARC conv 0 " + Path("fifo"), "Nothing was read from " + Path("fifo") + notAFile},
      {"folder input", "/ARC conv 0 " + Path("in dir"), "Nothing was read from " + Path("in dir") + notAFile},
      {"unit type not a number", "/ARC conv five " + input, {}},
      {"unit type beyond 16 bits", "/ARC conv 70000 " + input, {}},
      {"unit type 99", "/ARC conv 99 " + input, {}},
      {"unit type 32767", "/ARC conv 32767 " + input, {}},
      {"unit type -32768", "/ARC conv -32768 " + input, {}},
      {"unit type 7", "/ARC conv 7 " + input, {}},
      {"unit type -2", "/ARC conv -2 " + input, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.messages.clear();
    EXPECT_EQ(Run(c.commandLine), kConversionFailed);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(dialogs.messages.isEmpty());
      continue;
    }
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, c.message);
    EXPECT_EQ(dialogs.LastMessage().title, "File Error");
    EXPECT_EQ(dialogs.LastMessage().style, Msg::OKOnly | Msg::Exclamation);
  }
  // No failing case may leave an output file.
  EXPECT_FALSE(QFile::exists(Output()));

  WriteInput("V1.08\r\n");
  dialogs.messages.clear();
  // With a readable one-line input, a name containing a folder that does not exist fails when the
  // output is opened.
  EXPECT_EQ(Run("/ARC no/such 5 " + input), kConversionFailed);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, kOutputError);
}

TEST_F(RegisterFileConversionTest, AFullDiskLeavesThePreviousOutputWholeAndSaysWritingFailed) {
  ASSERT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  const QByteArray previous = Read(Output());
  // Changing the version line makes the new output differ from the old one, so any overwrite would
  // be visible.
  WriteInput(Read(VARNEL_TEST_DATA_DIR "/dump/conversion_input.txt").replace("V1.07", "V1.08"));
  {
    // The file-size limit lasts only for this block. Half the earlier output's size makes writing
    // the new one fail partway.
    const FileSizeLimit full(static_cast<rlim_t>(previous.size() / 2));
    EXPECT_EQ(Run("/ARC conv 5 " + input), kConversionFailed);
  }
  EXPECT_EQ(Read(Output()), previous);
  // Hidden files are listed too, so a partial file left beside the output would be caught.
  EXPECT_EQ(QDir(Path("in dir")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"conv.AUTO_REGDUMP", "values.txt"}));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "File Error");
  EXPECT_EQ(dialogs.LastMessage().text, "Unable to write to the file, please check the disk.");
}

TEST_F(RegisterFileConversionTest, APlantedLinkIsReplacedNotWrittenThrough) {
  // The output path is a link to own.txt. The run must replace the link with a real dump and leave
  // own.txt as it was.
  const PlantedLink planted(Output(), Path("own.txt"));
  EXPECT_EQ(Run("/ARC conv 5 " + input), kConversionDone);
  EXPECT_TRUE(planted.VictimUntouched());
  EXPECT_TRUE(planted.LinkReplaced());
  ExpectGolden(Read(Output()), "conversion.AUTO_REGDUMP");
}

TEST_F(RegisterFileConversionTest, MissingDatabaseEndsTheProgramWithItsBox) {
  ASSERT_TRUE(QFile::remove(Path("database.vdb")));
  // The catcher turns the program's end into a thrown ProgramEnded carrying the exit code.
  ProgramEndCatcher catcher;
  try {
    Run("/ARC conv 5 " + input);
    // Reached only if Run returned, which must not happen without the database.
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& end) {
    EXPECT_NE(end.code, 0);
  }
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Database Error");
}

TEST_F(RegisterFileConversionTest, OtherCommandLinesStartNormally) {
  // Lower-case "/arc", a line with no input path, and an empty line are all not conversions: 0 is
  // returned and status is left at -99.
  for (const QString& line : {QString("/arc conv 5 ") + input, QString("/ARC conv 5"), QString()}) {
    int status = -99;
    EXPECT_EQ(ProcessCommandLine(line, &status), 0) << line.toStdString();
    EXPECT_EQ(status, -99);
  }
}

TEST_F(RegisterFileConversionTest, BuiltProgramConvertsWithoutADisplay) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The display variables are removed so the program must convert without any window system;
  // VARNEL_WINDIR points it at the test's configuration.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  env.insert("VARNEL_WINDIR", ConfigDir());
  const struct {
    const char* name;
    QStringList args;
    bool succeeds;
    const char* reason;
  } cases[] = {
      {"converted", {"/ARC", "prog", "5", Path("in dir/values.txt")}, true, ""},
      {"missing input", {"/ARC", "prog", "5", Path("none.txt")}, false, "File Error: Unable to open the file for input"},
      {"unit type", {"/ARC", "prog", "x", Path("in dir/values.txt")}, false, "is not a number"},
      {"unit type out of range", {"/ARC", "prog", "99", Path("in dir/values.txt")}, false, "is not one of -1 to 6"},
      {"device input", {"/ARC", "prog", "0", "/dev/zero"}, false, "File Error: Nothing was read from /dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(VARNEL_PROGRAM_DIR "/varnel6", c.args);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Exit code 0 only when the conversion succeeded, and each case's reason must appear on
    // standard error.
    EXPECT_EQ(program.exitCode() == 0, c.succeeds);
    EXPECT_TRUE(program.readAllStandardError().contains(c.reason));
    EXPECT_EQ(QFile::exists(Path("in dir/prog.AUTO_REGDUMP")), c.succeeds);
    // The output is removed between cases so that each existence check reflects only that case.
    QFile::remove(Path("in dir/prog.AUTO_REGDUMP"));
  }
}
