/*
 * Checks the about window: its fixed size and captions; the Return, Enter and Escape keys, which
 * hide it whichever control has focus; the two link labels, which hand their targets to the shell
 * and highlight under the pointer; and ShowAbout, which shows the window modally, keeps it when
 * hidden and rebuilds it after a title-bar close. Each test gets a new FrmAbout. Plain and Lit
 * give the two looks a link label can have.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "app/FrmAbout.h"
#include "support/MouseEvents.h"
#include "support/RecordingShell.h"
#include "support/TestEnvironment.h"

namespace {

class FrmAboutTest : public IsolatedTest {
 protected:
  FrmAbout about;
  QLabel* Find(const char* name) { return about.findChild<QLabel*>(name); }
  QLabel* Web() { return Find("lblWebSiteHyperlink"); }
  QLabel* Mail() { return Find("lblEMailHyperlink"); }
  // Plain means no underline and black text. Lit means underlined blue text (0, 0, 255).
  static bool Plain(QLabel* l) {
    return !l->font().underline() && l->palette().color(QPalette::WindowText) == QColor(0, 0, 0);
  }
  static bool Lit(QLabel* l) {
    return l->font().underline() && l->palette().color(QPalette::WindowText) == QColor(0, 0, 255);
  }
};

// Delivers the key press at once and returns what the receiver's event handling returned.
bool SendKey(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  return QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(FrmAboutTest, LoadSetsCaptionsAndFixedLayout) {
  EXPECT_EQ(about.windowTitle(), "About Varnel V6.2");
  EXPECT_EQ(Find("LblTitle")->text(), "Varnel V6.2");
  EXPECT_EQ(about.size(), QSize(282, 385));
  EXPECT_EQ(about.minimumSize(), about.maximumSize());
  EXPECT_EQ(Find("picLogo")->pixmap().size(), QSize(125, 63));
  auto* ok = about.findChild<QPushButton*>("BtnOK");
  EXPECT_EQ(ok->geometry(), QRect(104, 352, 65, 25));
  EXPECT_EQ(Web()->pos(), QPoint(107, 184));
  EXPECT_EQ(Find("Label13")->pos(), QPoint(104, 328));
  EXPECT_EQ(Find("lblWebSiteLegend")->text(), "Web site: ");
  EXPECT_TRUE(Web()->text().contains("example.com"));
  EXPECT_TRUE(Mail()->text().endsWith("@example.com"));
}

// All three keys hide the window from the OK button, from the web link and from the window itself.
// The button's clicked signal never fires, so the keys close the window without going through the
// button.
TEST_F(FrmAboutTest, EnterAndEscapeCloseWhicheverControlHasFocus) {
  auto* ok = about.findChild<QPushButton*>("BtnOK");
  QSignalSpy okClicks(ok, &QPushButton::clicked);
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    for (QWidget* target : {static_cast<QWidget*>(ok), static_cast<QWidget*>(Web()), static_cast<QWidget*>(&about)}) {
      about.show();
      EXPECT_TRUE(SendKey(target, key));
      EXPECT_FALSE(about.isVisible()) << key;
    }
  }
  EXPECT_EQ(okClicks.count(), 0);  // the key never reached the button
  about.show();
  // Any other key leaves the window open.
  SendKey(ok, Qt::Key_A);
  EXPECT_TRUE(about.isVisible());
}

TEST_F(FrmAboutTest, LinksGoToTheDesktopAndLeaveTheWindowOpen) {
  // The shell gets the same two targets whether or not it has a program for them, and the window
  // stays open either way.
  for (bool desktopHasProgram : {true, false}) {
    RecordingShell shell(desktopHasProgram);
    about.show();
    MouseEvents::Click(Web());
    MouseEvents::Click(Mail());
    // The mail target is "mailto:", then the label's address, then a fixed subject.
    EXPECT_EQ(shell.opened,
              QStringList({Web()->text(), "mailto:" + Mail()->text() + "?subject=About Varnel V6.0..."}));
    EXPECT_TRUE(about.isVisible());
  }
}

// Moving straight from one link to the other moves the highlight. The labels in the silent list
// leave the current highlight as it is, while the phone number label and the window's own
// background clear it.
TEST_F(FrmAboutTest, LinkHighlightFollowsThePointer) {
  about.show();
  MouseEvents::Move(Web());
  EXPECT_TRUE(Lit(Web()));
  MouseEvents::Move(Mail());  // straight from one link to the other
  EXPECT_TRUE(Plain(Web()));
  EXPECT_TRUE(Lit(Mail()));
  EXPECT_TRUE(about.IsEMailLinkHighlighted());
  for (const char* silent : {"LblTitle", "picLogo", "Label7", "Label11"}) {
    MouseEvents::Move(Find(silent));
    EXPECT_TRUE(Lit(Mail())) << silent;
  }
  MouseEvents::Move(Find("lblPhoneNumber"));
  EXPECT_TRUE(Plain(Mail()));
  MouseEvents::Move(Web());
  MouseEvents::Move(&about, {270, 370});  // the window's own background
  EXPECT_TRUE(Plain(Web()));
  EXPECT_FALSE(about.IsWebLinkHighlighted());
}

// Escape while a link is lit, then reopening: both links start plain.
TEST_F(FrmAboutTest, ReopeningShowsBothLinksPlain) {
  about.show();
  MouseEvents::Move(Web());
  SendKey(&about, Qt::Key_Escape);
  about.show();
  EXPECT_TRUE(Plain(Web()));
  EXPECT_TRUE(Plain(Mail()));
}

using ShowAboutTest = IsolatedTest;

// ShowAbout waits in a modal loop, so each check runs from a zero-delay timer inside it. Escape
// hides the window and keeps the same object. A title-bar close destroys it, and the next
// ShowAbout builds a new one.
TEST_F(ShowAboutTest, ShowsModallyKeepsTheWindowAndRebuildsItAfterATitleBarClose) {
  FrmAbout* seen = nullptr;
  bool modal = false;
  QTimer::singleShot(0, [&] {
    seen = ExistingAboutWindow();
    modal = QApplication::activeModalWidget() == seen && seen->isVisible();
    SendKey(seen, Qt::Key_Escape);
  });
  ShowAbout();
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(seen->isVisible());
  EXPECT_EQ(ExistingAboutWindow(), seen);  // hidden, not destroyed

  QTimer::singleShot(0, [&] { ExistingAboutWindow()->close(); });
  ShowAbout();
  EXPECT_EQ(ExistingAboutWindow(), nullptr);

  QTimer::singleShot(0, [&] { SendKey(ExistingAboutWindow(), Qt::Key_Return); });
  ShowAbout();
  ASSERT_NE(ExistingAboutWindow(), nullptr);
  // The test deletes the window the last ShowAbout left behind.
  delete ExistingAboutWindow();
}
