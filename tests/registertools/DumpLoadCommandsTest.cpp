/*
 * Tests the dump and load commands: CheckFilenameOnLeave completing a typed name and trying it on
 * disk, DumpToFile asking before it overwrites, ConfirmLoad and LoadFromFile around an installed
 * load function, OkPressed, and DecideDumpLoadState. ScriptedDialogs records every message shown
 * and answers with what AnswerMessage set. The commands read and set shared globals, so the
 * fixture clears them before and after each test, and the recording windows capture the calls made
 * on them.
 */
#include <QDir>
#include <QFile>

#include "base/Codes.h"
#include "base/Globals.h"
#include "registertools/DumpLoadCommands.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

class DumpLoadCommandsTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ResetFlags();
  }
  // Removing the installed load makes later tests run the built-in register load, which the test
  // at the end relies on.
  void TearDown() override {
    ResetFlags();
    InstallRegisterLoad({});
    IsolatedTest::TearDown();
  }
  // CheckFilenameOnLeave skips its check while a dump, a load or an entry is in progress. A flag
  // left true by one test would silently change the next.
  static void ResetFlags() {
    gDumpInProgress = gLoadInProgress = gEntryHandled = gBusy = false;
    gAbortRequested = gDumpLoadCancelled = false;
  }
  QString Path(const QString& name) const { return QDir(ProgramDir()).filePath(name); }
  // Writes known bytes so a test can tell whether a command later truncated or replaced the file.
  void Touch(const QString& name, const QByteArray& bytes = "kept") {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Each test inspects messages, and sets an answer before any call that asks a yes/no question.
  ScriptedDialogs dialogs;
};

// A window that records what the dump asks of it.
class RecordingDumpWindow : public DumpDriverWindow {
 public:
  bool NotepadFormat() const override { return false; }
  bool FullOutput() const override { return false; }
  QStringList OutputList() const override { return {}; }
  // Records gDumpInProgress when the dump switches the window on, so the test can confirm the flag
  // was raised during the dump and cleared after it.
  void SetDumping(bool on) override {
    if (on) inProgressWhileDumping = gDumpInProgress;
  }
  void UpdateProgress(int16_t) override {}
  void DumpConfigurationSummary(const DumpProgress&) override {}
  void SetWritingText(const QString&) override {}
  bool inProgressWhileDumping = false;
};

class RecordingLoadWindow : public RegisterLoadWindow {
 public:
  // Keeps every caption in order, so the test can see the load switched the button to ABORT.
  void SetOkCaption(const QString& caption) override { captions << caption; }
  void SetWritingText(const QString&) override {}
  void UpdateProgress(int16_t) override {}
  void HideProgress() override {}
  QStringList captions;
};

const char* const kPathMessage =
    "The pathname is invalid or the directory is read-only. Leave the box blank to stop checking the filename.";

}  // namespace

// A name without an extension gets ".TXT" while the typed part keeps its case, and a dot in a
// folder name does not count as an extension. The file is created to test the path, so it must be
// gone afterwards.
TEST_F(DumpLoadCommandsTest, NameOnLeavingTheBoxKeepsItsCaseAndGetsTxtWithoutAnExtension) {
  QDir(ProgramDir()).mkdir("dir.d");
  const struct {
    QString typed;
    QString result;
  } cases[] = {
      {"MyDump", "MyDump.TXT"},
      {"lower", "lower.TXT"},
      {"Kept.csv", "Kept.csv"},
      {"dir.d/Unit7", "dir.d/Unit7.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QString name = Path(c.typed);
    EXPECT_TRUE(CheckFilenameOnLeave(name));
    EXPECT_EQ(name, Path(c.result));
    EXPECT_FALSE(QFile::exists(name));  // tried by creating it, then removed
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Trying an existing name must leave its contents untouched.
TEST_F(DumpLoadCommandsTest, ExistingFileIsTriedWithoutChange) {
  Touch("old.txt");
  QString name = Path("old.txt");
  EXPECT_TRUE(CheckFilenameOnLeave(name));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "kept");
}

// ".TXT" is appended before the folder is found to be missing, so the caller's name changes even
// though the check fails.
TEST_F(DumpLoadCommandsTest, NameInMissingFolderGivesThePathnameMessage) {
  QString name = Path("missing/dump");
  EXPECT_FALSE(CheckFilenameOnLeave(name));
  EXPECT_EQ(name, Path("missing/dump.TXT"));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, kPathMessage);
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(Msg::Icon(dialogs.LastMessage().style), Msg::Exclamation);
}

// Each flag alone makes the check pass without changing the name or showing a message; an empty
// name passes the same way.
TEST_F(DumpLoadCommandsTest, NoCheckForEmptyNameOrWhileBusyOrHandled) {
  bool* const flags[] = {&gDumpInProgress, &gLoadInProgress, &gEntryHandled};
  for (bool* flag : flags) {
    *flag = true;
    QString name = Path("missing/dump");
    EXPECT_TRUE(CheckFilenameOnLeave(name));
    EXPECT_EQ(name, Path("missing/dump"));
    *flag = false;
  }
  QString empty;
  EXPECT_TRUE(CheckFilenameOnLeave(empty));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(DumpLoadCommandsTest, DumpRefusesAnEmptyName) {
  RecordingDumpWindow window;
  QString name;
  EXPECT_FALSE(DumpToFile(name, window));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply a filename.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
}

TEST_F(DumpLoadCommandsTest, DumpAsksBeforeOverwritingAndKeepsTheFileOnNo) {
  Touch("old.txt");
  RecordingDumpWindow window;
  QString name = Path("old.txt");
  dialogs.AnswerMessage(Msg::No);
  EXPECT_FALSE(DumpToFile(name, window));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, Path("old.txt") + " already exists. Overwrite?");
  EXPECT_EQ(dialogs.LastMessage().title, "WARNING!");
  EXPECT_EQ(dialogs.LastMessage().style, Msg::YesNo | Msg::Exclamation);
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "kept");

  // A cancel flag left over from an earlier abort must not stop the dump, and the dump clears it.
  gDumpLoadCancelled = true;  // left from an earlier ABORT
  dialogs.AnswerMessage(Msg::Yes);
  EXPECT_TRUE(DumpToFile(name, window));
  EXPECT_TRUE(window.inProgressWhileDumping);
  EXPECT_FALSE(gDumpInProgress);
  EXPECT_FALSE(gDumpLoadCancelled);
  // The new dump took the name: the file is opened again to read it.
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Raw Register Dump"));
}

// On an empty name ConfirmLoad returns false and sets go to false. Once it has asked, it returns
// true and go follows the answer. During the load the installed function must see busy and
// load-in-progress set and cancel cleared, and both flags must be down after it returns.
TEST_F(DumpLoadCommandsTest, LoadAsksFirstAndRunsTheInstalledLoadWithItsFlags) {
  bool go = true;
  EXPECT_FALSE(ConfirmLoad(QString(), go));
  EXPECT_FALSE(go);
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply a filename.");

  dialogs.AnswerMessage(Msg::No);
  EXPECT_TRUE(ConfirmLoad("dump.txt", go));
  EXPECT_FALSE(go);
  EXPECT_EQ(dialogs.LastMessage().text,
            "Loading data from disk will load EVERYTHING from 'Raw Register Dump' onwards. Are you sure?");
  EXPECT_EQ(dialogs.LastMessage().title, Dialogs::ApplicationTitle());
  dialogs.AnswerMessage(Msg::Yes);
  EXPECT_TRUE(ConfirmLoad("dump.txt", go));
  EXPECT_TRUE(go);

  QString loaded;
  bool flagsDuringLoad = false;
  InstallRegisterLoad([&](QString& file, RegisterLoadWindow& window) {
    loaded = file;
    flagsDuringLoad = gBusy && gLoadInProgress && !gDumpLoadCancelled;
    window.SetOkCaption("ABORT");
  });
  gDumpLoadCancelled = true;
  RecordingLoadWindow window;
  QString name = "dump.txt";
  LoadFromFile(name, window);
  EXPECT_EQ(loaded, "dump.txt");
  EXPECT_TRUE(flagsDuringLoad);
  EXPECT_FALSE(gBusy || gLoadInProgress);
  EXPECT_EQ(window.captions, QStringList{"ABORT"});
}

// With no load installed, a missing file ends in one message from the built-in register load.
TEST_F(DumpLoadCommandsTest, WithoutAnInstalledLoadTheRegisterLoadRuns) {
  RecordingLoadWindow window;
  QString name = Path("missing.txt");
  LoadFromFile(name, window);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.LastMessage().text.startsWith("Unable to open file for reading."));
}

// While the caption is ABORT, pressing stops the run and sets both abort flags; with OK it returns
// true and clears gAbortRequested.
TEST_F(DumpLoadCommandsTest, OkButtonStopsWhileAbortAndHidesOtherwise) {
  EXPECT_FALSE(OkPressed("ABORT"));
  EXPECT_TRUE(gAbortRequested);
  EXPECT_TRUE(gDumpLoadCancelled);
  EXPECT_TRUE(OkPressed("OK"));
  EXPECT_FALSE(gAbortRequested);
}

// A health check disables the load frame. The VS31 dynamic unit hides the list controls and
// selects full output, and the legacy unit behaves like the TR21 standard one.
TEST_F(DumpLoadCommandsTest, StateFollowsPurposeAndUnitType) {
  const struct {
    bool healthCheck;
    int32_t unit;
    bool loadFrame, listControls, fullOutput;
  } cases[] = {
      {false, kUnitTR21Standard, true, true, false}, {true, kUnitTR21Standard, false, true, false},
      {false, kUnitVS31Dynamic, true, false, true},  {true, kUnitVS31Dynamic, false, false, true},
      {false, kUnitLegacy, true, true, false},
  };
  for (const auto& c : cases) {
    const DumpLoadState s = DecideDumpLoadState(c.healthCheck, c.unit);
    EXPECT_EQ(s.loadFrameEnabled, c.loadFrame);
    EXPECT_EQ(s.listControlsVisible, c.listControls);
    EXPECT_EQ(s.selectFullOutput, c.fullOutput);
  }
}
