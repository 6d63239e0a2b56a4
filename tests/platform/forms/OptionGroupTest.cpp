/*
 * Checks the option group that maps radio buttons to ids. A selection from code always emits
 * clicked with the id, a user click emits only on a change, and unknown ids or kNone emit nothing.
 */
#include "platform/forms/OptionGroup.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QSignalSpy>
#include <QWidget>

namespace {

struct ButtonGroup {
  QWidget form;
  QRadioButton* frequency = new QRadioButton(&form);
  QRadioButton* alarms = new QRadioButton(&form);
  OptionGroup group;
  ButtonGroup() {
    // Ids need not follow the order of adding: the first button is id 1, the second id 0.
    group.Add(frequency, 1);
    group.Add(alarms, 0);
  }
};

}  // namespace

TEST(OptionGroupTest, StartsWithNothingSelected) {
  ButtonGroup g;
  EXPECT_EQ(g.group.Selected(), OptionGroup::kNone);
  EXPECT_FALSE(g.frequency->isChecked());
  EXPECT_FALSE(g.alarms->isChecked());
}

TEST(OptionGroupTest, SelectFromCodeRunsTheHandlerEachTime) {
  ButtonGroup g;
  QSignalSpy spy(&g.group, &OptionGroup::clicked);
  g.group.Select(1);
  g.group.Select(1);
  ASSERT_EQ(spy.count(), 2);
  // The signal carries the selected id as its first argument.
  EXPECT_EQ(spy[1][0].toInt(), 1);
  EXPECT_TRUE(g.frequency->isChecked());
  EXPECT_FALSE(g.alarms->isChecked());
}

TEST(OptionGroupTest, UserClickRunsTheHandlerOnlyOnAChange) {
  ButtonGroup g;
  QSignalSpy spy(&g.group, &OptionGroup::clicked);
  g.alarms->click();
  g.alarms->click();  // the selected button: stays selected, nothing runs
  g.frequency->click();
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].toInt(), 0);
  EXPECT_EQ(spy[1][0].toInt(), 1);
  EXPECT_TRUE(g.frequency->isChecked());
  EXPECT_FALSE(g.alarms->isChecked());
  EXPECT_TRUE(g.group.IsSelected(1));
}

TEST(OptionGroupTest, NoneAndUnknownIdsRunNothing) {
  ButtonGroup g;
  g.group.Select(0);
  QSignalSpy spy(&g.group, &OptionGroup::clicked);
  // An unknown id is ignored, and the selection stays at 0.
  g.group.Select(7);
  EXPECT_EQ(g.group.Selected(), 0);
  // kNone unchecks every button without emitting.
  g.group.Select(OptionGroup::kNone);
  EXPECT_EQ(g.group.Selected(), OptionGroup::kNone);
  EXPECT_FALSE(g.alarms->isChecked());
  EXPECT_EQ(spy.count(), 0);
  g.alarms->click();  // from none, a click is a change
  EXPECT_EQ(spy.count(), 1);
}
