/*
 * Checks the window that builds a special dump list: the groups it offers for each unit type and
 * the software type in register 49, moving entries between the Choose-from and output lists,
 * adding registers by number with a range check, where it opens beside its owner, and what Escape
 * and close leave of the list. Every test reaches the single window through Window<FrmList>();
 * ListGroups fills the Choose-from list and starts a new output list, so tests call it before
 * adding.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "configuration/SimulatedUnitFixture.h"
#include "registertools/DumpOutputList.h"
#include "registertools/FrmList.h"
#include "windows/Windows.h"

namespace {

class FrmListTest : public SimulatedUnitTest {
 protected:
  static FrmList& list() { return Window<FrmList>(); }
  static QStringList Texts(const QListWidget* l) {
    QStringList texts;
    for (int i = 0; i < l->count(); ++i) texts << l->item(i)->text();
    return texts;
  }
  // Replaces the selection with the items whose text matches exactly.
  static void Select(QListWidget* l, const QStringList& texts) {
    l->clearSelection();
    for (const QString& t : texts) l->findItems(t, Qt::MatchExactly).first()->setSelected(true);
  }
  // Types the text and presses Add, as a user adds one register.
  void AddRegister(const QString& text) {
    list().TxtRegister->setText(text);
    list().BtnAddReg->click();
  }
};

TEST_F(FrmListTest, GroupsFollowTheUnitAndItsSoftwareType) {
  struct Case {
    int32_t unitType;
    int32_t softwareType;
    QStringList groups;
  } cases[] = {
      {kUnitLegacy, 0,
       {"K factors", "Ref density matrix", "Special function details", "Analog details", "Alarm details"}},
      {kUnitVS31Quellmont, 1,
       {"K factors", "V factors", "Ref density API details", "Ref viscosity ASTM curves", "Special function details",
        "Analog details"}},
      {kUnitVS31Lenvara, 2,
       {"K factors", "V factors", "Ref density matrix", "Special function details", "Analog details"}},
      // Register 49 does not apply, so it gives no value: both referral groups.
      {kUnitVS31Dynamic, 1,
       {"K factors", "V factors", "Ref density matrix", "Ref density API details", "Special function details",
        "Analog details"}},
  };
  // Register 49 holds the software type the groups depend on, so each case sets it and rebuilds
  // the groups for that unit.
  for (const Case& c : cases) {
    Unit(c.unitType);
    Sim(49, c.softwareType);
    list().ListGroups();
    EXPECT_EQ(Texts(list().LstSelection), c.groups) << c.unitType;
    EXPECT_TRUE(list().BtnAddSel->isEnabled());
  }
}

TEST_F(FrmListTest, MovesBothWaysAndButtonsFollowTheLists) {
  Sim(49, 0);
  list().ListGroups();
  EXPECT_FALSE(list().BtnRemove->isEnabled());
  Select(list().LstSelection, {"Analog details", "K factors"});
  list().BtnAddSel->click();
  EXPECT_EQ(Texts(list().LstOutput), (QStringList{"K factors", "Analog details"})) << "in the Choose-from order";
  EXPECT_TRUE(list().BtnRemove->isEnabled());
  AddRegister("7");

  Select(list().LstOutput, {"K factors", "Analog details", "Register 7"});
  list().BtnRemove->click();
  EXPECT_EQ(Texts(list().LstSelection),
            (QStringList{"Ref density matrix", "Special function details", "Alarm details", "K factors", "Analog details"}))
      << "groups go back to the end; the register entry is dropped";
  EXPECT_FALSE(list().BtnRemove->isEnabled());

  // Moving every group empties Choose-from and disables Add; emptying the output list disables
  // Remove and enables Add again.
  list().LstSelection->selectAll();
  list().BtnAddSel->click();
  EXPECT_EQ(list().LstSelection->count(), 0);
  EXPECT_FALSE(list().BtnAddSel->isEnabled());
  list().LstOutput->selectAll();
  list().BtnRemove->click();
  EXPECT_FALSE(list().BtnRemove->isEnabled());
  EXPECT_TRUE(list().BtnAddSel->isEnabled());
}

TEST_F(FrmListTest, RegistersAreAddedByTheirTextAndRangeChecked) {
  list().ListGroups();
  AddRegister("5");
  // "05" differs in text from "5", so it becomes a second entry: duplicates are judged by text,
  // not number.
  AddRegister("05");
  AddRegister("5");  // the same text again: nothing
  AddRegister("");
  EXPECT_TRUE(dialogs.messages.isEmpty());
  AddRegister("512");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Register number must be from 0 to 511.");
  EXPECT_EQ(dialogs.LastMessage().title, "Range Error");
  EXPECT_EQ(list().TxtRegister->text(), "512") << "the refused text stays";
  // A number above 511, however long, gets the same range box.
  AddRegister("99999999999999999999");
  EXPECT_EQ(dialogs.messages.size(), 2);
  // A number no double holds is out of range too, never register 0.
  AddRegister(QString(400, u'9'));
  EXPECT_EQ(dialogs.messages.size(), 3);
  EXPECT_EQ(DumpOutputListEntries(), (QStringList{"Register 5", "Register 05"}));

  list().TxtRegister->clear();
  // The box's input filter drops non-digits as they are typed, so "1a-2" becomes "12".
  QTest::keyClicks(list().TxtRegister, "1a-2");
  EXPECT_EQ(list().TxtRegister->text(), "12") << "digits only";
}

TEST_F(FrmListTest, OpensOverItsOwnerInsideTheScreen) {
  QWidget owner;
  owner.setGeometry(0, 0, 441, 273);  // at the screen's edge, narrower than the list
  owner.show();
  // The window flags are kept, so the list stays a separate window while it is placed against its
  // owner.
  list().setParent(&owner, list().windowFlags());
  list().show();
  ASSERT_NE(list().screen(), nullptr);
  EXPECT_TRUE(list().screen()->availableGeometry().contains(list().frameGeometry()));
  EXPECT_TRUE(list().frameGeometry().intersects(owner.frameGeometry()));
  list().hide();
  // Detached again, so the local owner does not delete the shared list window when it goes out of
  // scope.
  list().setParent(nullptr, list().windowFlags());
}

TEST_F(FrmListTest, OKKeepsTheListAndACloseDiscardsIt) {
  list().ListGroups();
  AddRegister("3");
  list().show();
  // Escape hides the window but keeps its entries.
  QTest::keyClick(list().TxtRegister, Qt::Key_Escape);
  EXPECT_FALSE(list().isVisible());
  EXPECT_EQ(DumpOutputListEntries(), QStringList{"Register 3"});
  list().ListGroups();
  EXPECT_TRUE(DumpOutputListEntries().isEmpty()) << "each opening starts a new list";
  list().close();
  // Runs the deferred delete that close queued, so ExistingWindow can show the window is gone and
  // the list stays empty.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ExistingWindow<FrmList>(), nullptr);
  EXPECT_TRUE(DumpOutputListEntries().isEmpty());
}

}  // namespace
