/*
 * Tests for message and input boxes, run through ScriptedDialogs, which records the title, text
 * and style of each box and hands back scripted answers. They also check that the hourglass cursor
 * is cleared in one step however often it was set. A real modal box must survive its parent being
 * deleted. Notices stay on screen until closed by the number each Notice call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

using DialogsTest = IsolatedTest;

TEST_F(DialogsTest, BoxWithoutTitleShowsApplicationTitle) {
  // While this object lives, MsgBox and InputBox record each call in its lists rather than waiting
  // for the user.
  ScriptedDialogs dialogs;
  // No title is passed, so the recorded title is the application title shown on the next lines.
  Dialogs::MsgBox("Hello", Msg::OKOnly | Msg::Information);
  Dialogs::MsgBox("Sure?", Msg::YesNo | Msg::Question, "WARNING!");
  ASSERT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(dialogs.messages[0].title, "Varnel V6.2");
  EXPECT_EQ(dialogs.messages[0].text, "Hello");
  EXPECT_EQ(Msg::Icon(dialogs.messages[0].style), Msg::Information);
  EXPECT_EQ(dialogs.messages[1].title, "WARNING!");
  EXPECT_EQ(Msg::Buttons(dialogs.messages[1].style), Msg::YesNo);
}

TEST_F(DialogsTest, ScriptedAnswersAndDefaults) {
  ScriptedDialogs dialogs;
  // The one scripted answer is used by the first box only. Each later box returns its default
  // button: Yes with no default flag, No for DefaultButton2, and Cancel for DefaultButton3 of
  // YesNoCancel.
  dialogs.AnswerMessage(Msg::No);
  EXPECT_EQ(Dialogs::MsgBox("a", Msg::YesNo), Msg::No);
  EXPECT_EQ(Dialogs::MsgBox("b", Msg::YesNo), Msg::Yes);
  EXPECT_EQ(Dialogs::MsgBox("c", Msg::YesNo | Msg::DefaultButton2), Msg::No);
  EXPECT_EQ(Dialogs::MsgBox("d", Msg::YesNoCancel | Msg::DefaultButton3), Msg::Cancel);

  bool cancelled = false;
  // With no scripted input left, InputBox returns an empty string rather than the default "x", and
  // it sets the cancelled flag.
  EXPECT_EQ(Dialogs::InputBox("Name?", "", "x", &cancelled), "");
  EXPECT_TRUE(cancelled);
  dialogs.AnswerInput("typed");
  EXPECT_EQ(Dialogs::InputBox("Name?", "", "x", &cancelled), "typed");
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(dialogs.inputs[0].title, "Varnel V6.2");
  EXPECT_EQ(dialogs.inputs[0].defaultText, "x");
}

// This test uses no fixture. Three calls to SetHourglass need only one SetDefault, which also
// leaves no Qt override cursor behind.
TEST(CursorTest, DefaultClearsAnyNumberOfHourglasses) {
  Cursor::SetHourglass();
  Cursor::SetHourglass();
  Cursor::SetHourglass();
  EXPECT_TRUE(Cursor::IsHourglass());
  Cursor::SetDefault();
  EXPECT_FALSE(Cursor::IsHourglass());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DialogsTest, RealBoxSurvivesItsParentBeingDeleted) {
  auto* parent = new QWidget;
  parent->show();
  QApplication::setActiveWindow(parent);
  ASSERT_EQ(QApplication::activeWindow(), parent);
  // The parent is deleted 50 ms in, while the real modal box is waiting. MsgBox must still return,
  // and No is the expected result.
  QTimer::singleShot(50, [parent] { delete parent; });
  // Safety net: never leave a real modal box waiting.
  QTimer::singleShot(3000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  EXPECT_EQ(Dialogs::MsgBox("Parent goes away", Msg::YesNo), Msg::No);
}

// A notice taken down by its number goes from the screen; another notice
// shown after it stays, and numbers already closed or never given do nothing.
TEST_F(DialogsTest, ANoticeClosedByItsNumberLeavesTheOthersUp) {
  // The texts are sorted so the check does not depend on the order in which the boxes were made or
  // stacked.
  const auto visibleTexts = [] {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) texts << box->text();
    texts.sort();
    return texts;
  };
  const int silent = Dialogs::Notice("No reply", Msg::Exclamation, "Communications Error");
  const int lost = Dialogs::Notice("Lost COM1", Msg::Critical, "Communications Error");
  ASSERT_GT(silent, 0);
  ASSERT_NE(silent, lost);
  EXPECT_EQ(visibleTexts(), (QStringList{"Lost COM1", "No reply"}));
  // The second close of the same number and a close of 0 must both do nothing, and they must leave
  // "Lost COM1" up.
  Dialogs::CloseNotice(silent);
  Dialogs::CloseNotice(silent);
  Dialogs::CloseNotice(0);
  EXPECT_EQ(visibleTexts(), QStringList{"Lost COM1"});
  EXPECT_TRUE(Dialogs::NoticeShowing());
  Dialogs::CloseNotice(lost);
  EXPECT_FALSE(Dialogs::NoticeShowing());
  // The closed boxes stay among the top-level widgets until their deferred deletion runs.
  // NoticeShowing already reports false before that happens.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(visibleTexts().isEmpty());
}
