// The live log: the text file and the workbook, the record due test, the
// whole-second wait and the gauges of the logging step.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "device/CDatabase.h"
#include "live/ExcelManager.h"
#include "live/LiveLogFormat.h"
#include "live/OutputGauge.h"
#include "platform/Profile.h"
#include "support/FileTraps.h"
#include "tests/live/LiveFixture.h"

namespace {

// The logging step itself, with its own file and workbook.
class LiveLogTest : public LiveTest {
 protected:
  // The file and record hooks are cleared so the display's own log code runs, and the live flag is
  // set as Start would set it.
  void SetUp() override {
    LiveTest::SetUp();
    live.hooks.LogSample = nullptr;
    live.hooks.OpenLog = nullptr;
    live.hooks.CloseLog = nullptr;
    gDataLoggingLiveActive = true;
    // The cells logged are read back from the workbook in memory; the rows
    // of a run going to their file as they are logged are LiveLogRunTest's.
    Spreadsheet::SetLauncher([] {
      // With streamRows off, the logged cells stay in the workbook in memory, where the tests read
      // them back.
      auto app = std::make_shared<SpreadsheetApp>();
      app->streamRows = false;
      return app;
    });
  }
  // Files go in a temporary directory that is removed together with the fixture.
  QString Path(const QString& name) const { return dir.filePath(name); }
  // A file that cannot be opened reads as empty, so a missing log counts as zero lines.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Slots 0 and 1 of row 0 at address 1 and slots 4 to 6 of row 1 at 2.
  void TwoRows() {
    live.form.slave = {"1", "2", ""};
    const std::pair<int, const char*> used[] = {
        {0, "Line density"}, {1, "Temperature"}, {4, "Line density"}, {5, "Ref. density"}, {6, "Status"}};
    for (auto [s, name] : used) {
      live.form.quantity[s] = name;
      live.form.units[s] = "u" + QString::number(s);
      live.form.value[s] = QString::number(s) + ".5";
    }
    // All other slots are marked unused, so exactly five columns are logged; each value "s.5"
    // shows which slot a column came from.
    for (int s = 0; s < kLiveSlots; ++s)
      if (s != 0 && s != 1 && (s < 4 || s > 6)) live.form.quantity[s] = kNoSlot;
  }
  // One logging step at that time of day, not waiting for the next second.
  void StepAt(QTime t) {
    clock.SetTimeOfDay(t);
    gLastTickTime = -1;
    live.LogLiveDisplaySample();
  }
  // A log has 8 header lines, each ending in CRLF, plus one line per record.
  int Lines(const QString& path) { return static_cast<int>(Read(path).count("\r\n")); }

  QTemporaryDir dir;
};

}  // namespace

// Numbers are rounded to at most four decimals, and -0.000049 becomes a plain 0; text that is not
// a number is logged as it stands.
TEST(LiveLogLayout, LoggedValues) {
  const struct {
    const char* caption;
    const char* logged;
  } cases[] = {{"<Exception>", "<Exception>"}, {"998.12", "998.12"}, {"1001", "1001"},
               {"3.14159265", "3.1416"},       {"-0.000049", "0"},   {"&H00000004 (see list)", "&H00000004 (see list)"}};
  for (const auto& c : cases) EXPECT_EQ(LoggedValue(c.caption), c.logged) << c.caption;
}

// With "," as the profile's decimal sign, 998,123456 is read as a number and rounded to 998,1235,
// while a caption using a dot is no longer a number.
TEST_F(LiveLogTest, LoggedValueInTheLocalesNotation) {
  IniFile(Profile::WinIniPath()).Write("intl", "sDecimal", ",");
  EXPECT_EQ(LoggedValue("998,123456"), "998,1235");
  EXPECT_EQ(LoggedValue("998.12"), "998.12") << "not a number here: logged as shown";
}

TEST_F(LiveLogTest, TextHeaderAndRecordColumns) {
  TwoRows();
  const QStringList header = TextLogHeader(live.form, "Log started X. Logging frequency requested: 5 secs.");
  ASSERT_EQ(header.size(), 8);
  EXPECT_EQ(header[2], "Log started X. Logging frequency requested: 5 secs.");
  EXPECT_EQ(header[4], "Log time\tSlave 1\t\t\tSlave 2\t\t\t\t");
  EXPECT_EQ(header[6], "\tLine density (u0)\tTemperature (u1)\t\tLine density (u4)\tRef. density (u5)\tStatus (u6)\t\t");
  for (int i : {0, 1, 3, 5, 7}) EXPECT_TRUE(header[i].isEmpty()) << i;
  EXPECT_EQ(TextLogRecord(live.form, "12:00:01"), "12:00:01\t0.5\t1.5\t\t4.5\t5.5\t6.5\t\t\t");
  EXPECT_EQ(WorkbookHeaderRow(live.form),
            QStringList({"Log time", "Slave 1: Line density (u0)", "Slave 1: Temperature (u1)", "",
                         "Slave 2: Line density (u4)", "Slave 2: Ref. density (u5)", "Slave 2: Status (u6)", "", ""}));
  EXPECT_EQ(LogStartedText(QDateTime(QDate(2026, 1, 1), QTime(9, 5, 7)), 5).endsWith(
                " 09:05:07. Logging frequency requested: 5 secs."),
            true);
}

// Row 1 has lost its address and its slots, so the heading names only slaves 1 and 3, while the
// record still keeps an empty column for row 1.
TEST_F(LiveLogTest, RowWithoutSlotsKeepsItsEmptyColumnButNotItsSlaveHeading) {
  TwoRows();
  live.form.slave = {"1", "", "3"};
  for (int s : {4, 5, 6}) live.form.quantity[s] = kNoSlot;
  live.form.quantity[8] = "Temperature";
  live.form.value[8] = "20";
  const QStringList header = TextLogHeader(live.form, "");
  EXPECT_EQ(header[4], "Log time\tSlave 1\t\t\tSlave 3\t\t");
  EXPECT_EQ(TextLogRecord(live.form, "t"), "t\t0.5\t1.5\t\t\t20\t\t");
}

// Only whole seconds count: from 12:00:00.009 to 12:00:05.002 is 43205 − 43200 = 5, due at an
// interval of 5, while 12:00:00.900 to 12:00:00.999 stays in one second; across midnight, 23:59:40
// to 00:00:40 counts as 60.
TEST_F(LiveLogTest, RecordDueByWholeSecondsAndAcrossMidnight) {
  const struct {
    float interval;
    QTime last;  // the last record
    QTime now;   // the end of this step's wait
    bool due;
  } cases[] = {
      {5, QTime(12, 0, 0), QTime(12, 0, 4, 990), false},
      {5, QTime(12, 0, 0), QTime(12, 0, 5), true},
      {1, QTime(12, 0, 0), QTime(12, 0, 0, 900), false},
      {1, QTime(12, 0, 0), QTime(12, 0, 1), true},
      // A record a few milliseconds into its second, the next step a few
      // milliseconds early or late: the second decides.
      {1, QTime(12, 0, 0, 4), QTime(12, 0, 1, 1), true},
      {1, QTime(12, 0, 0, 9), QTime(12, 0, 1), true},
      {5, QTime(12, 0, 0, 9), QTime(12, 0, 5, 2), true},
      {1, QTime(12, 0, 0, 900), QTime(12, 0, 0, 999), false},
      {60, QTime(23, 59, 40), QTime(23, 59, 59), false},
      {60, QTime(23, 59, 40), QTime(0, 0, 39, 999), false},
      {60, QTime(23, 59, 40), QTime(0, 0, 40), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now.toString("hh:mm:ss.zzz").toStdString());
    gLogInterval = c.interval;
    // The last record is kept in seconds after midnight, the same form that Start writes to
    // gLastLogTime.
    gLastLogTime = static_cast<float>(c.last.msecsSinceStartOfDay() / 1000.0);
    gLogRecordDue = false;
    StepAt(c.now);
    EXPECT_EQ(gLogRecordDue, c.due);
  }
}

TEST_F(LiveLogTest, TextRecordsComeEveryIntervalOnTheWholeSecond) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("log.txt");
  // The last record sits at 12:00:00 (43200 s) and the last tick one second earlier; five steps
  // move the fake clock to 12:00:04, and records at 00, 02 and 04 follow the 8 header lines, with
  // an empty piece after the last line break, 12 in all.
  gLogInterval = 2;
  clock.SetTimeOfDay(QTime(12, 0, 0));
  gLastLogTime = 43200;
  live.OpenTextLog(settings.filename, false);
  gLastTickTime = 43199;
  // The first record is due at Start; each step waits for the next second,
  // and a record follows every second second.
  for (int i = 0; i < 5; ++i) live.LogLiveDisplaySample();
  EXPECT_EQ(clock.Now().time(), QTime(12, 0, 4));
  const QList<QByteArray> lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[8], "12:00:00\t0.5\t1.5\t\t4.5\t5.5\t6.5\t\t\t\r");
  EXPECT_TRUE(lines[9].startsWith("12:00:02\t"));
  EXPECT_TRUE(lines[10].startsWith("12:00:04\t"));
}

// A display in simulation whose passes a timer starts once a second, each a
// few milliseconds before or after the whole second, for 120 s.
TEST_F(LiveLogTest, RecordsKeepTheIntervalWhilePassesKeepPace) {
  Simulate();
  constexpr int kPasses = 120;
  // These offsets repeat across the passes, so each pass lands within 9 ms of its whole second.
  const int jitterMs[] = {-7, 5, -2, 9, -4, 0, 3, -9};
  const struct {
    int interval;
    bool file;  // else the workbook alone
    int least;
  } cases[] = {{1, true, 118}, {1, false, 118}, {5, true, 23}, {5, false, 23}};
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("every %1 s to the %2").arg(c.interval).arg(c.file ? "file" : "workbook").toStdString());
    settings = {};
    settings.logToFile = c.file;
    settings.logToExcel = !c.file;
    settings.filename = Path(QStringLiteral("paced%1.txt").arg(++run));
    settings.secs = QString::number(c.interval);
    Choose(0, "Temperature", 259);
    live.form.startEnabled = true;
    clock.SetTimeOfDay(QTime(12, 0, 0));
    live.Start();
    ASSERT_TRUE(gDataLoggingLiveActive);
    for (int k = 1; k <= kPasses; ++k) {
      // For example, pass 1 uses jitterMs[1] = 5, so it runs at 43201005 ms; the clock only moves
      // forward, so a pass that falls behind runs at once.
      const int tick = 43200 * 1000 + 1000 * k + jitterMs[k % std::size(jitterMs)];
      const int now = clock.Now().time().msecsSinceStartOfDay();
      if (tick > now) clock.Advance(tick - now);
      live.RunPass();
    }
    // The whole seconds of the day that the records carry.
    std::vector<int> seconds;
    if (c.file) {
      const QList<QByteArray> lines = Read(settings.filename).split('\n');
      // Records follow the 8 header lines, and each begins with hh:mm:ss in its first 8
      // characters.
      for (qsizetype i = 8; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
          seconds.push_back(QTime::fromString(QString::fromLatin1(lines[i].left(8)), "hh:mm:ss").msecsSinceStartOfDay() /
                            1000);
    } else {
      ASSERT_TRUE(gExcelLogSheet);
      for (const auto& [row, cells] : gExcelLogSheet->ActiveWorkbook()->Sheet(2)->Rows())
        if (row > 1) seconds.push_back(static_cast<int>(std::lround(cells.at(0).number * 86400)));
    }
    live.Stop();
    EXPECT_GE(static_cast<int>(seconds.size()), c.least);
    // Consecutive records exactly one interval apart show that no record was skipped or doubled,
    // despite the jitter.
    for (size_t i = 1; i < seconds.size(); ++i) EXPECT_EQ(seconds[i] - seconds[i - 1], c.interval) << i;
  }
}

// After 10 records the eleventh reopens the log using the filename settings give at that moment;
// the counter restarts at 0, that record still goes to first.txt (8 + 11 lines), and the next goes
// to second.txt with no header.
TEST_F(LiveLogTest, EleventhRecordReopensTheFileNamedNow) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("first.txt");
  gLogInterval = 1;
  live.OpenTextLog(settings.filename, false);
  for (int i = 0; i < 10; ++i) {
    gLogRecordDue = true;
    StepAt(QTime(12, 0, i));
  }
  EXPECT_EQ(gLogRecordsSinceReopen, 10);
  settings.filename = Path("second.txt");
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 10));
  EXPECT_EQ(gLogRecordsSinceReopen, 0);
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 11));
  EXPECT_EQ(Lines(Path("first.txt")), 8 + 11);
  EXPECT_EQ(Lines(Path("second.txt")), 1);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LiveLogTest, DiskFullShowsOneMessageAndAsksTheDisplayToStop) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("log.txt");
  live.OpenTextLog(settings.filename, false);
  {
    // The file size is capped at its header, so the record cannot be written; the cap ends with
    // this scope, before the later steps.
    const FileSizeLimit full(static_cast<rlim_t>(QFileInfo(settings.filename).size()));
    StepAt(QTime(12, 0, 1));
  }
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Out of disk space!");
  EXPECT_EQ(dialogs.LastMessage().text, "The disk has no more room. The live display will stop.");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
  EXPECT_TRUE(gAbortRequested);
  EXPECT_FALSE(LiveLogOpen());
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 2));
  EXPECT_EQ(dialogs.messages.size(), 1) << "the file is closed: later writes fail silently";
  live.RunPass();
  // The next pass finds the abort requested and ends the run with its own message.
  EXPECT_FALSE(gDataLoggingLiveActive);
  EXPECT_EQ(dialogs.LastMessage().text, "Live display ABORTED.");
}

TEST_F(LiveLogTest, ADeletedOrReplacedLogStartsAgainWithItsHeaderAndEachFailureIsNamedOnce) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("log.txt");
  live.OpenTextLog(settings.filename, false);
  StepAt(QTime(12, 0, 1));
  ASSERT_EQ(Lines(settings.filename), 8 + 1);
  // The first header line is kept so that the recreated file can be compared with it.
  const QByteArray firstHeaderLine = Read(settings.filename).left(Read(settings.filename).indexOf("\r\n"));
  const QString restarted =
      "The log file " + settings.filename + " was deleted or replaced while logging. It was started again with its header.";

  // Deleted: a new file with the header, then the record.
  ASSERT_TRUE(QFile::remove(settings.filename));
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 2));
  QList<QByteArray> lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 8 + 1 + 1);
  EXPECT_EQ(lines[0], firstHeaderLine + "\r");
  EXPECT_TRUE(lines[8].startsWith("12:00:02\t"));
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_EQ(dialogs.notices.last().title, "Log File");
  EXPECT_EQ(dialogs.notices.last().text, restarted);

  // Moved away and another file put in its place: that file is added to,
  // the moved one receives nothing more; a new failure, named again.
  ASSERT_TRUE(QFile::rename(settings.filename, Path("moved.txt")));
  {
    // A stranger file placed at the log's path receives the header and the record after its own
    // line: 1 + 8 + 1 plus the empty piece makes 11.
    QFile other(settings.filename);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("the user's notes\r\n");
  }
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 3));
  EXPECT_EQ(Lines(Path("moved.txt")), 8 + 1);
  lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 1 + 8 + 1 + 1);
  EXPECT_EQ(lines[0], "the user's notes\r");
  EXPECT_TRUE(lines[9].startsWith("12:00:03\t"));
  ASSERT_EQ(dialogs.notices.size(), 2);
  EXPECT_EQ(dialogs.notices.last().text, restarted);

  // Replaced by a link to another file of the user's: never written through,
  // named once, tried again at every record.
  ASSERT_TRUE(QFile::remove(settings.filename));
  {
    // A link at the log's path points to another file; three due records must leave that file
    // unchanged and give only one notice.
    const PlantedLink planted(settings.filename, Path("own.txt"));
    for (int s = 4; s <= 6; ++s) {
      gLogRecordDue = true;
      StepAt(QTime(12, 0, s));
    }
    EXPECT_TRUE(planted.VictimUntouched());
    ASSERT_EQ(dialogs.notices.size(), 3);
    EXPECT_EQ(dialogs.notices.last().text,
              "The log file " + settings.filename +
                  " was deleted or replaced while logging and could not be started again. It is tried again at "
                  "every record.");
  }
  // The link gone: the next record starts the log again.
  ASSERT_TRUE(QFile::remove(settings.filename));
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 7));
  lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 8 + 1 + 1);
  EXPECT_TRUE(lines[8].startsWith("12:00:07\t"));
  EXPECT_EQ(dialogs.notices.size(), 3);
  // Each notice is also counted among the messages, so the three messages are the three notices.
  EXPECT_EQ(dialogs.messages.size(), 3) << "none of them waited for OK";
}

// With the folder gone, three due records give one notice; once the folder is back, the next
// record recreates the log with its header, and after that success a new removal is a new failure
// with its own notice.
TEST_F(LiveLogTest, ALogWhoseFolderIsGoneIsNamedOnceAndWrittenAgainWhenItIsBack) {
  TwoRows();
  settings.logToFile = true;
  QDir(dir.path()).mkdir("logs");
  settings.filename = Path("logs/log.txt");
  live.OpenTextLog(settings.filename, false);
  StepAt(QTime(12, 0, 1));
  ASSERT_TRUE(QDir(Path("logs")).removeRecursively());
  for (int s = 2; s <= 4; ++s) {
    gLogRecordDue = true;
    StepAt(QTime(12, 0, s));
  }
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_TRUE(dialogs.notices[0].text.contains("could not be started again")) << dialogs.notices[0].text.toStdString();
  ASSERT_TRUE(QDir(dir.path()).mkdir("logs"));
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 5));
  const QList<QByteArray> lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 8 + 1 + 1);
  EXPECT_TRUE(lines[8].startsWith("12:00:05\t"));
  EXPECT_EQ(dialogs.notices.size(), 1);
  // The next failure is a new one, named again.
  ASSERT_TRUE(QDir(Path("logs")).removeRecursively());
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 6));
  EXPECT_EQ(dialogs.notices.size(), 2);
}

// The open failure is named at once; the first step adds no second notice, and once the folder
// exists, a due record creates the file with its header.
TEST_F(LiveLogTest, ALogThatCannotBeOpenedAtStartIsNamedAndTriedAgainAtEveryRecord) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("later/log.txt");
  live.OpenTextLog(settings.filename, false);
  ASSERT_EQ(dialogs.notices.size(), 1);
  EXPECT_EQ(dialogs.notices[0].text,
            "The log file " + settings.filename + " could not be opened. It is tried again at every record.");
  StepAt(QTime(12, 0, 1));
  EXPECT_EQ(dialogs.notices.size(), 1);
  ASSERT_TRUE(QDir(dir.path()).mkdir("later"));
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 2));
  const QList<QByteArray> lines = Read(settings.filename).split('\n');
  ASSERT_EQ(lines.size(), 8 + 1 + 1);
  EXPECT_TRUE(lines[8].startsWith("12:00:02\t"));
}

TEST_F(LiveLogTest, StopDuringTheWaitWritesNoRecord) {
  TwoRows();
  settings.logToFile = true;
  settings.filename = Path("log.txt");
  live.form.stopEnabled = true;
  live.OpenTextLog(settings.filename, false);
  // The step sits in the same second as the last tick (43200 s), so it sleeps, and Stop runs
  // during that sleep; the step must then write nothing and leave the counter at 0.
  clock.onSleep = [&] {
    if (live.form.stopEnabled) live.Stop();
  };
  clock.SetTimeOfDay(QTime(12, 0, 0, 500));
  gLastTickTime = 43200;
  live.LogLiveDisplaySample();
  EXPECT_FALSE(LiveLogOpen());
  EXPECT_EQ(Lines(settings.filename), 8);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(gLogRecordsSinceReopen, 0);
}

// Sheet 1 holds the start text and sheet 2 the data, with headings in row 1 and gExcelLogRow
// naming the next free row; the record goes to row 2 with its time cell, an empty column 4 after
// row 0, and 12:00:11 is only 4 s after it at an interval of 5.
TEST_F(LiveLogTest, WorkbookHeaderAndRecords) {
  TwoRows();
  settings.logToExcel = true;
  gLogInterval = 5;
  live.CreateWorkbookLog();
  ASSERT_TRUE(gExcelLogSheet);
  const Workbook& book = *gExcelLogSheet->ActiveWorkbook();
  EXPECT_EQ(book.Sheet(1)->Name(), "Log Header");
  EXPECT_EQ(book.Sheet(2)->Name(), "Log Data");
  const WorkbookCell& started = book.Sheet(1)->At({3, 1});
  EXPECT_EQ(started.kind, WorkbookCell::Kind::Text);
  EXPECT_TRUE(started.text.startsWith("Log started ")) << started.text.toStdString();
  EXPECT_EQ(book.Sheet(2)->At({1, 1}).text, "Log time");
  EXPECT_EQ(book.Sheet(2)->At({1, 5}).text, "Slave 2: Line density (u4)");
  EXPECT_EQ(gExcelLogRow, 2);

  gLogRecordDue = true;
  StepAt(QTime(12, 0, 7));
  EXPECT_EQ(gExcelLogRow, 3);
  EXPECT_FALSE(gLogRecordDue) << "the workbook alone clears the due flag";
  EXPECT_EQ(book.Sheet(2)->At({2, 1}).kind, WorkbookCell::Kind::Time);
  EXPECT_EQ(book.Sheet(2)->At({2, 2}).number, 0.5);
  EXPECT_EQ(book.Sheet(2)->At({2, 4}).kind, WorkbookCell::Kind::Empty);
  EXPECT_EQ(book.Sheet(2)->At({2, 7}).number, 6.5);
  StepAt(QTime(12, 0, 11));
  EXPECT_EQ(gExcelLogRow, 3) << "4 s after the last record: not due";
}

TEST_F(LiveLogTest, WorkbookRecordsStopAtItsLastRowWithOneNotice) {
  TwoRows();
  settings.logToExcel = true;
  live.CreateWorkbookLog();
  // Row 40000 is beyond 32767, so a signed 16-bit row number could not hold it.
  gExcelLogRow = 40000;  // past a 16-bit counter
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 1));
  EXPECT_EQ(gExcelLogSheet->ActiveWorkbook()->Sheet(2)->At({40000, 2}).number, 0.5);
  // At the last row a record is still written; the due records after it add nothing and give a
  // single message.
  gExcelLogRow = kWorkbookRows;
  for (int i = 0; i < 3; ++i) {
    gLogRecordDue = true;
    StepAt(QTime(12, 0, 2 + i));
  }
  EXPECT_EQ(gExcelLogSheet->ActiveWorkbook()->Sheet(2)->At({kWorkbookRows, 2}).number, 0.5);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Excel Logging");
}

TEST_F(LiveLogTest, MissingSpreadsheetApplicationGivesNoHeaderNoRecordsNoMessage) {
  // An empty reference means no spreadsheet program, so no sheet is made and neither a step nor
  // Stop shows anything.
  Spreadsheet::SetLauncher([] { return SpreadsheetRef(); });
  TwoRows();
  settings.logToExcel = true;
  live.CreateWorkbookLog();
  EXPECT_FALSE(gExcelLogSheet);
  gLogRecordDue = true;
  StepAt(QTime(12, 0, 1));
  live.form.stopEnabled = true;
  live.Stop();
  EXPECT_TRUE(dialogs.messages.isEmpty()) << "no workbook, nothing to save";
  EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(LiveLogTest, StopSaysInOneBoxWhereTheWorkbookWasSaved) {
  TwoRows();
  settings.logToExcel = true;
  const QString reminder = "You should now save the logged Excel data as normal.";
  const QByteArray tmp = qgetenv("TMPDIR");
  const struct {
    const char* name;
    bool opened;      // a spreadsheet program took the file
    bool folderGone;  // the temporary folder cannot take the file
  } cases[] = {{"opened", true, false}, {"not opened", false, false}, {"not written", true, true}};
  // A program taking the file gives its path plus the reminder; an unopened file gives only the
  // path; and TMPDIR pointed at /proc gives a warning naming /proc with nothing opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingShell desktop(c.opened);
    live.CreateWorkbookLog();
    live.form.stopEnabled = true;
    dialogs.messages.clear();
    if (c.folderGone) qputenv("TMPDIR", "/proc");  // a folder that takes no file
    live.Stop();
    // TMPDIR is put back straight after Stop so later cases and tests use the real temporary
    // folder.
    qputenv("TMPDIR", tmp);
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.LastMessage().text;
    EXPECT_EQ(dialogs.LastMessage().title, "Excel Logging");
    if (c.folderGone) {
      EXPECT_TRUE(desktop.opened.isEmpty());
      EXPECT_TRUE(text.contains("/proc")) << text.toStdString();
      EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
      EXPECT_FALSE(text.contains(reminder));
      continue;
    }
    ASSERT_EQ(desktop.opened.size(), 1);
    const QString file = desktop.opened[0];
    EXPECT_TRUE(QFile::exists(file));
    // The file is removed here because TearDown removes only files recorded by the fixture's own
    // shell.
    QFile::remove(file);
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
    EXPECT_EQ(text.contains(reminder), c.opened) << "the reminder only while the workbook waits in a program";
  }
}

// A negative register gives its percent from the register alone: -4 gives 0, -12 gives 50 and -20
// gives 100. Otherwise the percent is (value − at4) / (at20 − at4) × 100: 12 in 4..20 gives 50,
// and 2.5 in 0..20 gives 12.5, rounded to 12. Readings above the range show as 101, and readings
// below it, equal ends and no reading show as -1.
TEST(OutputGauges, Percentages) {
  const struct {
    int16_t reg;
    QVariant value;
    float at4, at20;
    int16_t percent;
  } cases[] = {
      {-12, {}, 0, 0, 50},      {-4, {}, 0, 0, 0},          {-20, {}, 0, 0, 100},
      {257, 12.0, 4, 20, 50},   {257, 500.0, 500, 500, -1}, {257, 1110.0, 0, 1000, 101},
      {257, -50.0, 0, 1000, -1}, {257, 1000.0, 0, 1000, 100}, {257, 2.5, 0, 20, 12},  // half to even
      {257, QVariant(), 0, 1000, -1},                                                  // no reading
  };
  for (const auto& c : cases) {
    const int16_t p = OutputGaugePercent(c.reg, c.value, c.at4, c.at20);
    EXPECT_EQ(p, c.percent) << c.reg << " " << c.value.toDouble();
    EXPECT_EQ(GaugeOutOfRange(p), c.percent < 0 || c.percent > 100);
  }
}

// Selector "2" picks the second device: 750 in 500..1000 gives 50 and 25 in 0..100 gives 25, while
// device 1's 900 is ignored; afterwards the address goes back to 1.
TEST_F(LiveLogTest, GaugesReadTheSelectedRowsDeviceAndAFailedReadShowsNoNeedle) {
  ConnectUnits({1, 2});
  SetFloat(1, 257, 900);
  SetFloat(2, 257, 750);
  SetFloat(2, 259, 25);
  gLiveRowSlave = {1, 2, 0};
  live.form.selectAnalogue = "2";
  live.form.gaugeVisible = {true, true, false};
  live.form.alarmVisible = {false, false, true};
  gOutVariableRegister[1][0] = 257;
  gOut4mAValue[1][0] = 500;
  gOut20mAValue[1][0] = 1000;
  gOutVariableRegister[1][1] = 259;
  gOut4mAValue[1][1] = 0;
  gOut20mAValue[1][1] = 100;
  StepAt(QTime(12, 0, 1));
  EXPECT_EQ(live.form.gaugePercent[0], 50);
  EXPECT_EQ(live.form.gaugePercent[1], 25);
  EXPECT_EQ(live.form.alarmVisible, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(gCommsManager().GetDeviceSlaveAddress(), 1);

  sim.QueueFault({InstrumentSim::FaultKind::Silence}, 3);  // output 1's read fails
  StepAt(QTime(12, 0, 2));
  // A failed read shows no needle and no alarm, and the other gauge keeps its 25.
  EXPECT_EQ(live.form.gaugePercent[0], LiveDisplayForm::kNoNeedle) << "no value, not another gauge's";
  EXPECT_FALSE(live.form.alarmVisible[0]) << "no value is not outside the range";
  EXPECT_EQ(live.form.gaugePercent[1], 25);
}

namespace {

// A whole run of the display in simulation: Start, passes, Stop.
class LiveLogRunTest : public LiveLogTest {
 protected:
  void SetUp() override {
    LiveLogTest::SetUp();
    // The in-memory launcher set by LiveLogTest is undone for whole runs.
    Spreadsheet::SetLauncher(nullptr);
    Simulate();
    Choose(0, "Line density", 257);
    Choose(1, "Temperature", 259);
    live.form.slave[1] = "2";
    Choose(4, "Status", 256);
    live.form.stopEnabled = false;
  }
};

}  // namespace

// Six passes at 1 s write 8 + 6 lines, and Stop hands a non-empty saved workbook to the shell.
TEST_F(LiveLogRunTest, WorkbookForAnotherReader) {
  settings.logToFile = true;
  settings.logToExcel = true;
  settings.filename = Path("run.txt");
  settings.secs = "1";
  live.Start();
  ASSERT_TRUE(gDataLoggingLiveActive);
  // Records at 12:00:00 to 12:00:05: with 1 s every pass writes one.
  for (int i = 0; i < 6; ++i) live.RunPass();
  live.Stop();
  ASSERT_EQ(shell.opened.size(), 1);
  const QString workbook = shell.opened[0];
  EXPECT_TRUE(QFileInfo(workbook).size() > 0);
  // Header block and one record per pass.
  EXPECT_EQ(Lines(settings.filename), 8 + 6);
  const QList<QByteArray> lines = Read(settings.filename).split('\n');
  EXPECT_TRUE(lines[4].startsWith("Log time\tSlave 1\t\t\tSlave 2\t\t"));
  // When this environment variable names a path, a copy of the workbook is kept there to be
  // checked in another reader.
  const QString keep = qEnvironmentVariable("VARNEL_KEEP_WORKBOOK");
  if (!keep.isEmpty()) {
    ASSERT_TRUE(QFile::copy(workbook, keep));
  }
}
