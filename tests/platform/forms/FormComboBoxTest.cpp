/*
 * Checks that the combo box emits Click for list index changes from code within range, and once
 * for a user's choice.
 */
#include "platform/forms/FormComboBox.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(FormComboBoxTest, ListIndexFromCodeRunsClickWithinRangeOnly) {
  FormComboBox combo;
  for (const char* t : {"1 s", "2 s", "5 s"}) combo.AddItem(QString::fromLatin1(t));
  QSignalSpy clicks(&combo, &FormComboBox::Click);
  struct Case {
    int index;
    bool accepted;
    int listIndexAfter;
  };
  // Indexes from -1 to ListCount()-1 are accepted, and each emits Click even when unchanged, as
  // the two 2s show. 3 and -2 are refused and keep the index at 2.
  const Case cases[] = {{2, true, 2}, {2, true, 2}, {3, false, 2}, {-2, false, 2}, {0, true, 0}, {-1, true, -1}};
  int expectedClicks = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(combo.SetListIndex(c.index), c.accepted) << c.index;
    expectedClicks += c.accepted;
    EXPECT_EQ(combo.ListIndex(), c.listIndexAfter) << c.index;
    EXPECT_EQ(clicks.count(), expectedClicks) << c.index;
  }
  EXPECT_EQ(combo.ListCount(), 3);
  EXPECT_EQ(combo.List(1), QStringLiteral("2 s"));
}

TEST(FormComboBoxTest, UserChoiceRunsClickOnce) {
  FormComboBox combo;
  combo.AddItem(QStringLiteral("a"));
  combo.AddItem(QStringLiteral("b"));
  QSignalSpy clicks(&combo, &FormComboBox::Click);
  combo.setCurrentIndex(1);
  // setCurrentIndex alone emits no Click; the activated signal, as a user's choice sends it, emits
  // exactly one.
  emit combo.activated(1);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(combo.Text(), QStringLiteral("b"));
}
