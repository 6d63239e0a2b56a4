/*
 * Checks the launcher panel on a bare host widget: each picture, shadow and label sits where the
 * design puts it, hovering swaps a picture's image and sends its status text, only one label
 * lights up until the mouse reaches the background, and a press nudges a picture that the release
 * puts back. QSignalSpy records the launcher's statusText and command signals, so each check reads
 * what was emitted. MouseEvents drives the widgets, and the kEntries table supplies each item's
 * expected values.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include "app/Launcher.h"
#include "support/MouseEvents.h"
#include "support/TestEnvironment.h"
#include "windows/ImageStore.h"

namespace {

class LauncherTest : public IsolatedTest {
 protected:
  // Members initialise in declaration order (host, launcher, status, commands), so the spies
  // attach to a launcher that already exists. The 610 by 471 size holds every picture, the
  // furthest ending at 520+64 and 368+64, and still leaves the background point (5,460) free.
  LauncherTest() : host(), launcher(&host), status(&launcher, &Launcher::statusText),
                   commands(&launcher, &Launcher::command) {
    host.resize(610, 471);
  }
  QLabel* Find(const QString& name) { return host.findChild<QLabel*>(name); }
  // Compares through QImage, so pixel content is checked rather than pixmap identity.
  bool ShowsImage(const QString& picture, int index) {
    return Find(picture)->pixmap().toImage() == ImageStore::LauncherImage(picture, index).toImage();
  }
  // Plain means no underline and black text, and Lit means underline and pure blue; a label in any
  // other state passes neither check.
  static bool Plain(QLabel* l) {
    return !l->font().underline() && l->palette().color(QPalette::WindowText) == QColor(0, 0, 0);
  }
  static bool Lit(QLabel* l) {
    return l->font().underline() && l->palette().color(QPalette::WindowText) == QColor(0, 0, 255);
  }
  // Gives an empty string before any statusText emission, otherwise the first argument of the
  // latest one.
  QString LastStatus() { return status.isEmpty() ? QString() : status.last().at(0).toString(); }
  // Calls last() without checking, so at least one command must have been emitted.
  LauncherCommand LastCommand() { return commands.last().at(0).value<LauncherCommand>(); }

  QWidget host;
  Launcher launcher;
  QSignalSpy status;
  QSignalSpy commands;
};

// One launcher item: its picture, its label, the command a click emits, the status text its hover
// sends, and the picture's top-left corner in the host.
struct LauncherEntry {
  const char* picture;
  const char* label;
  LauncherCommand command;
  const char* hover;
  QPoint at;
};

// Two columns at x 256 and 520, with y stepping by 72 from 8 to 368.
const LauncherEntry kEntries[] = {
    {"picCommunications", "LblCommsSetup", LauncherCommand::Communications,
     "Opens a channel and detects attached boards", {256, 8}},
    {"picBoardConfiguration", "LblBoardCfg", LauncherCommand::BoardConfiguration,
     "Configures the main parts of the board's functionality", {520, 80}},
    {"picDataLogging", "LblDataLogging", LauncherCommand::DataLogging, "Displays live values and logs them to file",
     {256, 152}},
    {"picRegisterDumpLoad", "LblRegDumpLoad", LauncherCommand::RegisterDumpLoad,
     "Saves the board's configuration to file, or vice versa", {520, 224}},
    {"picTransducerDetails", "LblDetails", LauncherCommand::TransducerDetails,
     "Gives a summary of the transducer's features", {256, 296}},
    {"picDiagnostics", "LblDiagnostics", LauncherCommand::Diagnostics,
     "Provides status information and calculation verification", {520, 368}},
};

}  // namespace

TEST_F(LauncherTest, LayoutFromTheDesignAndNoExitOnShow) {
  host.show();
  for (const LauncherEntry& e : kEntries) {
    SCOPED_TRACE(e.picture);
    EXPECT_EQ(Find(e.picture)->geometry(), QRect(e.at, QSize(64, 64)));
    // Each shadow lies 8 right and 8 down of its picture; for example, picCommunications at
    // (256,8) has its shadow at (264,16).
    EXPECT_EQ(Find(QString(e.picture) + "Shadow")->pos(), e.at + QPoint(8, 8));
    EXPECT_TRUE(Find(e.label)->isVisible());
    EXPECT_TRUE(ShowsImage(e.picture, ImageStore::kNormal));
    EXPECT_FALSE(Find(e.picture)->pixmap().isNull());
  }
  EXPECT_EQ(Find("LblCommsSetup")->pos(), QPoint(336, 24));
  EXPECT_EQ(Find("LblCommsSetup")->text(), "Communications Setup");
  for (const char* hidden : {"picExit", "picExitShadow", "lblExitVarnel"}) EXPECT_FALSE(Find(hidden)->isVisible());
  // (-999,-999) is what SavedPosition reports when no press is pending, as it does again after a
  // release.
  EXPECT_EQ(launcher.SavedPosition(), QPoint(-999, -999));
}

TEST_F(LauncherTest, PictureHoverAndBackgroundReset) {
  for (const LauncherEntry& e : kEntries) {
    SCOPED_TRACE(e.picture);
    MouseEvents::Move(Find(e.picture));
    EXPECT_EQ(LastStatus(), e.hover);
    EXPECT_TRUE(ShowsImage(e.picture, ImageStore::kHover));
    // (5,460) lies away from every item, and reaching it resets the status to three spaces and the
    // picture to its normal image.
    MouseEvents::Move(&host, {5, 460});
    EXPECT_EQ(LastStatus(), "   ");
    EXPECT_TRUE(ShowsImage(e.picture, ImageStore::kNormal));
  }
}

TEST_F(LauncherTest, LabelHoverThenOwnPictureThenBackground) {
  for (const LauncherEntry& e : kEntries) {
    SCOPED_TRACE(e.label);
    MouseEvents::Move(Find(e.label));
    EXPECT_TRUE(Lit(Find(e.label)));
    EXPECT_EQ(LastStatus(), e.hover);
    EXPECT_TRUE(ShowsImage(e.picture, ImageStore::kNormal));
    MouseEvents::Move(Find(e.picture));  // straight onto its own picture
    EXPECT_TRUE(Plain(Find(e.label)));
    EXPECT_TRUE(ShowsImage(e.picture, ImageStore::kHover));
    MouseEvents::Move(Find(e.label));
    MouseEvents::Move(&host, {5, 460});
    EXPECT_TRUE(Plain(Find(e.label)));
    // Once the background is reached, no label counts as highlighted, so the next label hovered
    // can light up.
    EXPECT_FALSE(launcher.LabelHighlighted());
  }
}

TEST_F(LauncherTest, OnlyOneLabelLightsUpUntilTheBackgroundIsReached) {
  MouseEvents::Move(Find("LblDetails"));
  MouseEvents::Move(Find("LblDiagnostics"));  // flag already set: this one stays plain
  EXPECT_TRUE(Lit(Find("LblDetails")));
  EXPECT_TRUE(Plain(Find("LblDiagnostics")));
  EXPECT_EQ(LastStatus(), "Provides status information and calculation verification");
  MouseEvents::Move(Find("picDiagnosticsShadow"));  // shadows have no behaviour
  EXPECT_TRUE(Lit(Find("LblDetails")));
  // Clears the lit label directly, with the same result as reaching the background.
  launcher.ResetLauncherHover();
  EXPECT_TRUE(Plain(Find("LblDetails")));
}

TEST_F(LauncherTest, PressMovesAndReleaseRestoresExactly) {
  QLabel* pic = Find("picDataLogging");
  const QPoint before = pic->pos();
  MouseEvents::Press(pic, Qt::RightButton);  // any button
  EXPECT_EQ(launcher.SavedPosition(), before);
  // The press moves the picture down and right, and the saved position is exactly what the release
  // restores.
  EXPECT_GT(pic->x(), before.x());
  EXPECT_GT(pic->y(), before.y());
  MouseEvents::Release(pic, Qt::RightButton);
  EXPECT_EQ(pic->pos(), before);
  EXPECT_EQ(launcher.SavedPosition(), QPoint(-999, -999));
  MouseEvents::Release(pic);  // no press pending: nothing moves
  EXPECT_EQ(pic->pos(), before);
  EXPECT_EQ(commands.count(), 0);  // right-button and stray releases are no clicks
}

TEST_F(LauncherTest, ClicksRunCommandsAndDoubleClickRunsOnce) {
  for (const LauncherEntry& e : kEntries) {
    SCOPED_TRACE(e.picture);
    commands.clear();
    MouseEvents::Click(Find(e.picture));
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(LastCommand(), e.command);
    // A click on the label emits the same command as a click on its picture.
    MouseEvents::Click(Find(e.label));
    EXPECT_EQ(commands.count(), 2);
    commands.clear();
    const QPoint before = Find(e.picture)->pos();
    // A double click emits one command and leaves the picture where it was.
    MouseEvents::DoubleClick(Find(e.picture));
    EXPECT_EQ(commands.count(), 1);
    EXPECT_EQ(Find(e.picture)->pos(), before);
  }
}
