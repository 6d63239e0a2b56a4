/*
 * Checks the filter that sits on a line edit. Each typed character goes through a key rule that
 * can change or drop it, Enter emits Committed, paste and control keys are held back, and only
 * some focus reasons count as a loss. The filter also tracks two states. One is whether the user
 * has edited since code last set the text. The other is whether the text differs from the accepted
 * one, which Accept fixes and Revert restores. A free-text mode lets other keys and paste through.
 */
#include "platform/forms/EntryFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The float boxes' key rule: e becomes E; digits, signs, separators and E pass.
QChar FloatKey(QChar c) {
  // Upper-casing e first lets the check below accept it as E.
  if (c == QLatin1Char('e')) c = QLatin1Char('E');
  // \b is in the set so Backspace passes the rule; a null QChar makes the filter drop the key, as
  // the "a b-x1" case shows.
  if (c.isDigit() || QStringLiteral("+-.,E\b").contains(c)) return c;
  return {};
}

// edit is declared before filter, so it is built first and already exists when the filter is made
// on it.
struct Box {
  QLineEdit edit;
  EntryFilter* filter = new EntryFilter(&edit, FloatKey);
};

}  // namespace

TEST(EntryFilterTest, CharactersPassThroughTheKeyRule) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Letters and blanks are dropped, so "a b-x1" shows only "-1"; UserEdited is true exactly when
  // something was shown.
  const Case cases[] = {{"1e3", "1E3"}, {"12.5", "12.5"}, {"12,5", "12,5"}, {"a b-x1", "-1"}, {"", ""}};
  for (const Case& c : cases) {
    Box box;
    QTest::keyClicks(&box.edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(box.edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(box.filter->UserEdited(), *c.shown != 0) << c.typed;
  }
}

TEST(EntryFilterTest, EnterCommitsAndIsSwallowed) {
  Box box;
  QSignalSpy commits(box.filter, &EntryFilter::Committed);
  QTest::keyClicks(&box.edit, QStringLiteral("4"));
  QTest::keyClick(&box.edit, Qt::Key_Return);
  QTest::keyClick(&box.edit, Qt::Key_Enter);
  // Return and Enter both commit, and neither changes the text.
  EXPECT_EQ(commits.count(), 2);
  EXPECT_EQ(box.edit.text(), QStringLiteral("4"));
}

TEST(EntryFilterTest, BackspaceEditsWhileControlKeysAndPasteAreSwallowed) {
  Box box;
  QGuiApplication::clipboard()->setText(QStringLiteral("999"));
  QTest::keyClicks(&box.edit, QStringLiteral("123"));
  QTest::keyClick(&box.edit, Qt::Key_Backspace);
  QTest::keyClick(&box.edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&box.edit, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(&box.edit, Qt::Key_Escape);
  QTest::keyClick(&box.edit, Qt::Key_Tab, Qt::ControlModifier);
  // Only Backspace changed the text; both paste shortcuts, Escape and Ctrl+Tab had no effect, so
  // "123" became "12".
  EXPECT_EQ(box.edit.text(), QStringLiteral("12"));
  // The context menu and drops are turned off too, closing the other ways of pasting.
  EXPECT_EQ(box.edit.contextMenuPolicy(), Qt::NoContextMenu);
  EXPECT_FALSE(box.edit.acceptDrops());
}

TEST(EntryFilterTest, OnlyARealFocusMoveIsAFocusLoss) {
  Box box;
  QSignalSpy losses(box.filter, &EntryFilter::FocusLost);
  const Qt::FocusReason notLosses[] = {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason};
  for (Qt::FocusReason reason : notLosses) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(&box.edit, &out);
  }
  // Focus lost because the window deactivates or a popup or menu bar opens is not a loss.
  EXPECT_EQ(losses.count(), 0);
  const Qt::FocusReason realLosses[] = {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::OtherFocusReason};
  for (Qt::FocusReason reason : realLosses) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(&box.edit, &out);
  }
  EXPECT_EQ(losses.count(), 3);
}

TEST(EntryFilterTest, TextSetByCodeEndsTheUserEdit) {
  Box box;
  box.edit.setText(QStringLiteral("5"));
  EXPECT_FALSE(box.filter->UserEdited());
  QTest::keyClicks(&box.edit, QStringLiteral("1e"));  // 'e' is inserted changed, as 'E'
  EXPECT_TRUE(box.filter->UserEdited());
  QTest::keyClick(&box.edit, Qt::Key_Return);
  EXPECT_TRUE(box.filter->UserEdited()) << "a commit is no fill by code";
  box.edit.setText(QStringLiteral("7"));
  EXPECT_FALSE(box.filter->UserEdited());
  QTest::keyClick(&box.edit, Qt::Key_End);
  QTest::keyClick(&box.edit, Qt::Key_Backspace);
  EXPECT_TRUE(box.filter->UserEdited());
  // ClearEdited resets the flag without touching the text.
  box.filter->ClearEdited();
  EXPECT_FALSE(box.filter->UserEdited());
  QTest::keyClicks(&box.edit, QStringLiteral("e"));  // changed by the key rule
  EXPECT_TRUE(box.filter->UserEdited());
  box.edit.setText(QStringLiteral("7"));  // code fills the box over the edit
  EXPECT_FALSE(box.filter->UserEdited());
  // MarkEdited sets the flag without any typing.
  box.filter->MarkEdited();
  EXPECT_TRUE(box.filter->UserEdited());
}

TEST(EntryFilterTest, TabAndShiftTabMoveTheFocusOn) {
  QWidget form;
  auto* first = new QLineEdit(&form);
  auto* box = new QLineEdit(&form);
  auto* last = new QLineEdit(&form);
  new EntryFilter(box, FloatKey);
  form.show();
  QApplication::setActiveWindow(&form);
  box->setFocus();
  ASSERT_TRUE(box->hasFocus());
  // Tab is not typed into the box: it moves focus to the next line edit, and Shift+Tab to the
  // previous one.
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_TRUE(last->hasFocus());
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(first->hasFocus());
  EXPECT_TRUE(box->text().isEmpty());
}

TEST(EntryFilterTest, SelectAllAndCopyWorkWhilePasteStaysOut) {
  Box box;
  QTest::keyClicks(&box.edit, QStringLiteral("600"));
  QTest::keyClick(&box.edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box.edit.selectedText(), QStringLiteral("600"));
  QTest::keyClick(&box.edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("600"));
  QTest::keyClicks(&box.edit, QStringLiteral("0.95"));
  EXPECT_EQ(box.edit.text(), QStringLiteral("0.95")) << "the typing replaces the selection";
  // Paste stays swallowed even with text selected.
  QTest::keyClick(&box.edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box.edit.text(), QStringLiteral("0.95"));
}

TEST(EntryFilterTest, AFreeTextBoxTakesEveryKeyButEnter) {
  QLineEdit edit;
  auto* filter = new EntryFilter(&edit);
  // LetOtherKeysPass lets through the keys the filter would otherwise hold back, paste included;
  // this filter has no key rule.
  filter->LetOtherKeysPass();
  QSignalSpy commits(filter, &EntryFilter::Committed);
  QGuiApplication::clipboard()->setText(QStringLiteral("/tmp/dump"));
  QTest::keyClicks(&edit, QStringLiteral("old name"));
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(&edit, QStringLiteral(".TXT"));
  QTest::keyClick(&edit, Qt::Key_Return);
  // Select-all and paste replaced "old name" with the clipboard text, the typed suffix followed,
  // and Return still committed once.
  EXPECT_EQ(edit.text(), QStringLiteral("/tmp/dump.TXT"));
  EXPECT_EQ(commits.count(), 1);
  // In this mode the default context menu stays.
  EXPECT_EQ(edit.contextMenuPolicy(), Qt::DefaultContextMenu);
}

// What a commit sees: the user's change against the text code put in or the
// last accepted one.
TEST(EntryFilterTest, OnlyATextOtherThanTheAcceptedOneCountsAsChanged) {
  Box box;
  box.edit.setText(QStringLiteral("1.00025E+03"));  // filled from the unit
  EXPECT_EQ(box.edit.cursorPosition(), 0) << "a long number shows its start";
  // Text set by code becomes the accepted text, so it is no change.
  EXPECT_FALSE(box.filter->Changed());
  QTest::keyClick(&box.edit, Qt::Key_End);
  QTest::keyClick(&box.edit, Qt::Key_Backspace);
  EXPECT_TRUE(box.filter->Changed());
  QTest::keyClicks(&box.edit, QStringLiteral("3"));
  EXPECT_FALSE(box.filter->Changed()) << "typed back as it was";
  QTest::keyClick(&box.edit, Qt::Key_Backspace);
  QTest::keyClicks(&box.edit, QStringLiteral("4"));
  EXPECT_TRUE(box.filter->Changed());
  // Accept makes the current text, "1.00025E+04" after the 3 was replaced by 4, the accepted one.
  box.filter->Accept();
  EXPECT_FALSE(box.filter->Changed());
  EXPECT_EQ(box.filter->AcceptedText(), QStringLiteral("1.00025E+04"));
  QTest::keyClicks(&box.edit, QStringLiteral("5"));
  // Revert puts the accepted text back, dropping the typed 5.
  box.filter->Revert();
  EXPECT_EQ(box.edit.text(), QStringLiteral("1.00025E+04"));
  EXPECT_FALSE(box.filter->Changed());
}
