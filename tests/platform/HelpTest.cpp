/*
 * Tests for Help::WinHelp, which maps an old help file name to an HTML page in the same folder and
 * shows that page in one QTextBrowser viewer. A second request reuses the viewer, and HELP_QUIT
 * closes it. A missing page is reported inside the viewer. A RecordingHelp object can capture the
 * calls instead. The viewer goes away only after deferred deletions are processed, which is why
 * the teardown and the tests flush them after each HELP_QUIT.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTextBrowser>

#include "platform/Help.h"
#include "support/RecordingHelp.h"
#include "support/TestEnvironment.h"

namespace {
class HelpTest : public IsolatedTest {
 protected:
  void TearDown() override {
    Help::WinHelp(nullptr, {}, Help::HELP_QUIT);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IsolatedTest::TearDown();
  }
};
}  // namespace

TEST_F(HelpTest, HelpFileNamesMapToTheirPage) {
  // The folder is kept and the base name is lowercased, with the extension replaced: "VARNEL.HLP"
  // becomes "varnel-help.html".
  EXPECT_EQ(Help::PageFor("/opt/varnel/VARNEL.HLP"), "/opt/varnel/varnel-help.html");
  EXPECT_EQ(Help::PageFor("/x/Other.hlp"), "/x/other-help.html");
}

TEST_F(HelpTest, ContentsOpensTheShippedPageAndQuitClosesIt) {
  const QString hlp = QString(VARNEL_PROGRAM_DIR) + "/VARNEL.HLP";
  // The page is looked up in the program folder of the build, not in the isolated folder.
  ASSERT_TRUE(QFile::exists(Help::PageFor(hlp))) << "the build ships the help page";
  EXPECT_TRUE(Help::WinHelp(nullptr, hlp, Help::HELP_CONTENTS));
  QTextBrowser* viewer = Help::Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->toPlainText().contains("Connecting to a device"));

  EXPECT_TRUE(Help::WinHelp(nullptr, hlp, Help::HELP_CONTENTS));
  EXPECT_EQ(Help::Viewer(), viewer) << "a second F1 reuses the viewer";

  EXPECT_TRUE(Help::WinHelp(nullptr, hlp, Help::HELP_QUIT));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Help::Viewer(), nullptr);
  EXPECT_TRUE(Help::WinHelp(nullptr, hlp, Help::HELP_QUIT)) << "quitting a closed viewer is harmless";
}

TEST_F(HelpTest, MissingPageSaysSo) {
  // The isolated program folder holds no page. WinHelp returns false but still opens the viewer
  // with a message saying the page cannot be found.
  const QString hlp = QDir(ProgramDir()).filePath("VARNEL.HLP");
  EXPECT_FALSE(Help::WinHelp(nullptr, hlp, Help::HELP_CONTENTS));
  ASSERT_NE(Help::Viewer(), nullptr);
  EXPECT_TRUE(Help::Viewer()->toPlainText().contains("cannot be found"));
}

TEST_F(HelpTest, TheSeamRecordsCalls) {
  // While this object lives, WinHelp records each command and help file and creates no viewer.
  RecordingHelp help;
  Help::WinHelp(nullptr, "/p/VARNEL.HLP", Help::HELP_CONTENTS);
  Help::WinHelp(nullptr, "/p/VARNEL.HLP", Help::HELP_QUIT);
  ASSERT_EQ(help.calls.size(), 2);
  EXPECT_EQ(help.calls[0].command, Help::HELP_CONTENTS);
  EXPECT_EQ(help.calls[1].command, Help::HELP_QUIT);
  EXPECT_EQ(help.calls[1].helpFile, "/p/VARNEL.HLP");
  EXPECT_EQ(Help::Viewer(), nullptr) << "no real viewer while the seam is installed";
}

TEST_F(HelpTest, ShippedPageTellsWhatTheTitleShows) {
  // This reads the page from the source tree, so the wording is checked even without a build.
  QFile page(QString(VARNEL_SOURCE_DIR) + "/data/help/varnel-help.html");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(page.readAll()).simplified();
  // The title carries the unit type only.
  EXPECT_TRUE(text.contains("unit type then appears in the title"));
  EXPECT_FALSE(text.contains("version and serial number then appear in the title"));
}

TEST_F(HelpTest, ViewerOpensOverTheOwnerAndOnItsScreen) {
  const QString hlp = QString(VARNEL_PROGRAM_DIR) + "/VARNEL.HLP";
  QWidget owner;
  owner.resize(610, 490);
  const QRect area = owner.screen()->availableGeometry();
  // One position is near the top left and one near the bottom right of the available area. At the
  // second, a viewer centred on the owner would run off the screen, so it must be moved back
  // inside.
  for (const QPoint at : {QPoint(100, 50), area.bottomRight() - QPoint(100, 100)}) {
    owner.move(at);
    owner.show();
    Help::WinHelp(&owner, hlp, Help::HELP_CONTENTS);
    ASSERT_NE(Help::Viewer(), nullptr);
    // Placed before the window system adds its frame: a few pixels' slack.
    const QRect viewer = Help::Viewer()->frameGeometry();
    EXPECT_TRUE(area.adjusted(-4, -4, 4, 4).contains(viewer)) << at.x();
    // The viewer is required to be centred on the owner only when the owner lies wholly on the
    // screen.
    if (area.contains(owner.frameGeometry())) {
      EXPECT_LE((viewer.center() - owner.frameGeometry().center()).manhattanLength(), 4);
    }
    // Quitting and flushing at the end of each round makes the next round create and place a new
    // viewer.
    Help::WinHelp(nullptr, hlp, Help::HELP_QUIT);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
