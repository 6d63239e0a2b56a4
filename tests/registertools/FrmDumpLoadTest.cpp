/*
 * Checks the register dump/load window by driving its widgets: its captions and defaults, which
 * controls the unit type and health-check flag show or enable, completion and errors of the name
 * box, browsing, aborts during a dump and a load, picture clicks, and a special-list dump. Each
 * test reaches the one form through Window<FrmDumpLoad>() and acts through clicks, keys and
 * synthetic focus and mouse events. ScriptedDialogs records every message and file box and gives
 * the answers queued before the click. SetUp and TearDown clear the global abort and cancel flags
 * and the installed load, so one test's abort or stub cannot reach the next.
 */
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "registertools/DumpFixture.h"
#include "registertools/DumpLoadCommands.h"
#include "registertools/FrmDumpLoad.h"
#include "registertools/FrmList.h"
#include "support/FakeClock.h"
#include "support/MouseEvents.h"
#include "support/ScriptedDialogs.h"
#include "windows/PictureBox.h"
#include "windows/Windows.h"

namespace {

class FrmDumpLoadTest : public DumpFixture {
 protected:
  void SetUp() override {
    DumpFixture::SetUp();
    // Both flags are globals that the abort path sets, so a previous test's abort would otherwise
    // stop this test's first operation.
    gAbortRequested = gDumpLoadCancelled = false;
  }
  void TearDown() override {
    // Stubs installed by the tests capture their locals by reference, so the load is replaced
    // before those locals are gone.
    InstallRegisterLoad({});
    gAbortRequested = gDumpLoadCancelled = false;
    DumpFixture::TearDown();
  }
  static FrmDumpLoad& Form() { return Window<FrmDumpLoad>(); }
  static void UpdateState(bool forHealthCheck) { Form().UpdateState(forHealthCheck); }
  // isVisibleTo the top-level window tells whether the widget would show with its window, so the
  // checks work whether or not the form itself is shown.
  static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }
  static void LeaveNameBox() {
    // A focus-out sent straight to the name box stands for Tab leaving it, with no need for the
    // form to be shown or active.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Form().TxtFilename, &out);
  }
  // A press of ABORT while the operation yields to window events.
  static void QueueAbort() { QMetaObject::invokeMethod(Form().BtnOK, "click", Qt::QueuedConnection); }

  FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0))};
  ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(FrmDumpLoadTest, StartsWithItsCaptionsAndDefaults) {
  FrmDumpLoad& f = Form();
  EXPECT_EQ(f.windowTitle(), "Register Dump/Load");
  // Each entry pairs an objectName with its expected caption; reading the "text" property checks
  // buttons and labels alike.
  const struct {
    const char* name;
    const char* text;
  } captions[] = {{"Label4", "Slave address: "},
                  {"Label3", "Serial Number: "},
                  {"Label1", "Filename: "},
                  {"BtnBrowse", "Browse"},
                  {"BtnExcel", "Excel (tab delimiters)"},
                  {"BtnNotepad", "Notepad (spaced)"},
                  {"BtnLoad", "Load from file"},
                  {"BtnDump", "Dump to file"},
                  {"BtnFullOutput", "Full output"},
                  {"BtnSpecialList", "Special list only"},
                  {"BtnConfigureList", "Configure..."},
                  {"BtnOK", "OK"}};
  for (const auto& c : captions) {
    QWidget* w = f.findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    const QVariant text = w->property("text");
    EXPECT_EQ(text.toString(), c.text) << c.name;
  }
  EXPECT_EQ(f.findChild<QGroupBox*>("Frame1")->title(), "File Format");
  EXPECT_EQ(f.findChild<QGroupBox*>("FraContents")->title(), "Dump contents");
  // These widgets have no caption to compare, so only their presence under the object name is
  // checked.
  for (const char* name :
       {"PicLoad1", "PicLoad2", "PicLoad3", "PicDump1", "PicDump2", "PicDump3", "LblWriting", "PicProgress",
        "TxtFilename", "LblSlave", "LblSerial", "fraLoadFromFile", "Frame2", "barUnitType"})
    EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_TRUE(f.BtnExcel->isChecked());
  EXPECT_TRUE(f.BtnFullOutput->isChecked());
  EXPECT_TRUE(f.BtnConfigureList->isEnabled());
  EXPECT_FALSE(Shown(f.PicProgress));
  EXPECT_FALSE(f.NotepadFormat());
  EXPECT_TRUE(f.FullOutput());
}

TEST_F(FrmDumpLoadTest, DynamicViscometerHidesTheSpecialListAndHealthCheckDisablesTheLoadFrame) {
  FrmDumpLoad& f = Form();
  f.BtnSpecialList->click();
  EXPECT_FALSE(f.FullOutput());
  SetUnit(kUnitVS31Dynamic, 108);
  UpdateState(true);
  EXPECT_FALSE(Shown(f.BtnSpecialList));
  EXPECT_FALSE(Shown(f.BtnConfigureList));
  // Special list was chosen at the start, yet FullOutput is true once that option is hidden for
  // this unit.
  EXPECT_TRUE(f.FullOutput());
  EXPECT_FALSE(f.fraLoadFromFile->isEnabled());
  EXPECT_TRUE(f.BtnLoad->isEnabled());  // the frame does not hold the load controls

  // A TR21 standard unit outside a health check brings the option and the load frame back.
  SetUnit(kUnitTR21Standard, 108);
  UpdateState(false);
  EXPECT_TRUE(Shown(f.BtnSpecialList));
  EXPECT_TRUE(f.fraLoadFromFile->isEnabled());
}

TEST_F(FrmDumpLoadTest, OnlyAMouseSelectionOfTheListEnablesConfigure) {
  FrmDumpLoad& f = Form();
  f.BtnSpecialList->click();
  // Full output chosen last leaves Configure disabled, the state the next two steps start from.
  f.BtnFullOutput->click();
  EXPECT_FALSE(f.BtnConfigureList->isEnabled());
  f.BtnSpecialList->setChecked(true);  // as the arrow keys select it
  EXPECT_FALSE(f.BtnConfigureList->isEnabled());
  MouseEvents::Release(f.BtnSpecialList);
  EXPECT_TRUE(f.BtnConfigureList->isEnabled());
}

TEST_F(FrmDumpLoadTest, LeavingTheNameBoxCompletesTheNameInTheCaseTyped) {
  FrmDumpLoad& f = Form();
  f.TxtFilename->setText(Path("Unit7Dump"));
  LeaveNameBox();
  // ".TXT" is appended in upper case while the stem keeps the case it was typed in.
  EXPECT_EQ(f.TxtFilename->text(), Path("Unit7Dump.TXT"));
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // The folder "missing" is never created, so completing this name gives one General Error box.
  f.TxtFilename->setText(Path("missing/dump"));
  LeaveNameBox();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
}

TEST_F(FrmDumpLoadTest, ABadNameIsNamedInOneBoxWhicheverWayTheBoxIsLeft) {
  FrmDumpLoad& f = Form();
  f.show();
  QApplication::setActiveWindow(&f);
  const struct {
    const char* way;
    std::function<void()> leave;
  } ways[] = {
      {"Tab", [&] { QTest::keyClick(f.TxtFilename, Qt::Key_Tab); }},
      {"a click on Dump", [&] { QTest::mouseClick(f.BtnDump, Qt::LeftButton); }},
      {"a click on OK", [&] { QTest::mouseClick(f.BtnOK, Qt::LeftButton); }},
  };
  // A click on Dump or OK also takes focus from the box, so each way must still give exactly one
  // box, not one from the focus-out and one from the button.
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    f.show();
    QApplication::setActiveWindow(&f);
    // The box must hold focus before it can be left, so each round shows, activates and focuses
    // again.
    f.TxtFilename->setFocus();
    f.TxtFilename->setText(Path("missing/dump"));
    dialogs.messages.clear();
    w.leave();
    // Lets queued focus and click handling run before the boxes are counted.
    QCoreApplication::processEvents();
    QStringList texts;
    for (const MessageRequest& m : dialogs.messages) texts << m.text;
    EXPECT_EQ(texts.size(), 1) << texts.join("\n").toStdString();
  }
}

TEST_F(FrmDumpLoadTest, BrowseCancelledKeepsTheNameAndAChosenFileReplacesIt) {
  FrmDumpLoad& f = Form();
  f.TxtFilename->setText("old.txt");
  // An empty answer stands for a cancelled file dialog.
  dialogs.AnswerFile(QString());
  f.BtnBrowse->click();
  EXPECT_EQ(f.TxtFilename->text(), "old.txt");
  dialogs.AnswerFile(Path("new.txt"));
  f.BtnBrowse->click();
  EXPECT_EQ(f.TxtFilename->text(), Path("new.txt"));
  // The second request is the one checked: titled "Select filename", allowing a new name, and not
  // a save dialog.
  ASSERT_EQ(dialogs.files.size(), 2);
  EXPECT_EQ(dialogs.files[1].title, "Select filename");
  EXPECT_TRUE(dialogs.files[1].newName);
  EXPECT_FALSE(dialogs.files[1].save);
}

TEST_F(FrmDumpLoadTest, AbortDuringAFullDumpSaysSoInTheFileAndTheWindowAndLeavesItIdle) {
  FrmDumpLoad& f = Form();
  f.show();
  f.TxtFilename->setText(Path("dump.txt"));
  // Queued before the click, the abort runs at the first point the dump yields to window events,
  // which comes before any raw register line is written.
  QueueAbort();
  MouseEvents::Click(f.PicDump[1]);
  const QByteArray written = Read(Path("dump.txt"));
  EXPECT_TRUE(written.contains("Register Dump"));
  // No trailer: an aborted dump never reaches its end.
  EXPECT_FALSE(written.contains("! Register dump generated by Varnel V6.2"));
  // The summary stopped after its first section, and no register is read after it.
  EXPECT_TRUE(written.contains("\r\n! Register dump ABORTED at register 0.\r\n")) << written.right(200).toStdString();
  EXPECT_FALSE(written.contains("\r\n0 - "));
  EXPECT_EQ(f.LblWriting->text(), "Register dump ABORTED at register 0.");
  EXPECT_FALSE(written.contains("Temperature:"));
  // The abort flag outlasts the dump and is cleared only by the next click on OK.
  EXPECT_TRUE(gAbortRequested);
  EXPECT_EQ(f.BtnOK->text(), "OK");
  EXPECT_TRUE(f.BtnDump->isEnabled());
  EXPECT_FALSE(Shown(f.PicProgress));
  EXPECT_TRUE(f.isVisible());
  // With the form idle the button reads OK again, so this click hides the window instead of
  // aborting.
  f.BtnOK->click();
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(FrmDumpLoadTest, AbortDuringALoadStopsItAndOkThenHidesTheWindow) {
  FrmDumpLoad& f = Form();
  f.show();
  f.TxtFilename->setText(Path("dump.txt"));
  bool stopSeen = false;
  bool visibleDuringAbort = false;
  // The stub stands in for the load: it shows ABORT, queues a click on it, and its second progress
  // update lets that click run, after which both flags must be set while the form still shows.
  InstallRegisterLoad([&](QString&, RegisterLoadWindow& window) {
    window.SetOkCaption("ABORT");
    window.UpdateProgress(0);
    QueueAbort();
    window.UpdateProgress(1);
    stopSeen = gAbortRequested && gDumpLoadCancelled;
    visibleDuringAbort = f.isVisible();
    window.SetOkCaption("OK");
    window.HideProgress();
  });
  // Answers Yes to the box the load button shows before loading.
  dialogs.AnswerMessage(Msg::Yes);
  f.BtnLoad->click();
  EXPECT_TRUE(stopSeen);
  EXPECT_TRUE(visibleDuringAbort);
  EXPECT_EQ(f.BtnOK->text(), "OK");
  f.BtnOK->click();
  EXPECT_FALSE(f.isVisible());
}

TEST_F(FrmDumpLoadTest, PicturesActOnlyWhileTheirButtonIsEnabled) {
  FrmDumpLoad& f = Form();
  int loads = 0;
  InstallRegisterLoad([&](QString&, RegisterLoadWindow&) { ++loads; });
  f.TxtFilename->setText(Path("dump.txt"));
  f.BtnLoad->setEnabled(false);
  f.BtnDump->setEnabled(false);
  // With both buttons disabled these picture clicks must show no box, write no file and run no
  // load.
  MouseEvents::Click(f.PicLoad[0]);
  MouseEvents::Click(f.PicDump[2]);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(QFile::exists(Path("dump.txt")));
  f.BtnLoad->setEnabled(true);
  dialogs.AnswerMessage(Msg::Yes);
  // Once the load button is enabled again a picture click runs the load exactly once.
  MouseEvents::Click(f.PicLoad[2]);
  EXPECT_EQ(loads, 1);
}

TEST_F(FrmDumpLoadTest, EmptyNameAtDumpOrLoadPutsTheFocusInTheBox) {
  FrmDumpLoad& f = Form();
  f.show();
  QApplication::setActiveWindow(&f);
  for (QPushButton* button : {f.BtnDump, f.BtnLoad}) {
    // Focus is moved away first, so the check shows that the empty-name path put it back in the
    // box.
    f.BtnOK->setFocus();
    button->click();
    EXPECT_EQ(dialogs.LastMessage().text, "You must supply a filename.");
    EXPECT_EQ(f.focusWidget(), f.TxtFilename);
  }
}

TEST_F(FrmDumpLoadTest, SpecialListDumpWritesTheOutputListOfTheListWindow) {
  FrmDumpLoad& f = Form();
  f.show();
  f.BtnSpecialList->click();
  // Configure opens the list window filled with groups to choose from.
  f.BtnConfigureList->click();
  FrmList& list = Window<FrmList>();
  EXPECT_TRUE(list.isVisible());
  EXPECT_GT(list.LstSelection->count(), 0);
  // An entry added straight to the output list is what the dump writes: its register line and the
  // trailer, without the full dump's heading.
  list.LstOutput->addItem("Register 47");
  f.TxtFilename->setText(Path("list.txt"));
  f.BtnDump->click();
  const QList<QByteArray> lines = Lines(Read(Path("list.txt")));
  EXPECT_TRUE(lines.contains("47 - Byte order = &H000000FF"));
  EXPECT_FALSE(lines.contains("Register Dump"));
  EXPECT_TRUE(lines.contains("! Register dump generated by Varnel V6.2"));
}

// The name box is free text: select-all, paste and typing over work as in any text box.
TEST_F(FrmDumpLoadTest, TheNameBoxTakesSelectAllAndPaste) {
  FrmDumpLoad& f = Form();
  f.TxtFilename->setText(QStringLiteral("old.txt"));
  QGuiApplication::clipboard()->setText(Path("unit7"));
  // Ctrl+A selects the whole text, Ctrl+V replaces it with the clipboard's path, and the typed
  // ".txt" is appended.
  QTest::keyClick(f.TxtFilename, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(f.TxtFilename->selectedText(), "old.txt");
  QTest::keyClick(f.TxtFilename, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(f.TxtFilename, QStringLiteral(".txt"));
  EXPECT_EQ(f.TxtFilename->text(), Path("unit7.txt"));
}
