// The special function editor against the simulated instrument.
#include "configuration/FrmSpecFN.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConfigEditingFixture.h"
#include "configuration/FrmBoardCfg.h"
#include "configuration/SpecialFunction.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/HyperlinkLabel.h"
#include "platform/forms/Shapes.h"
#include "windows/Windows.h"

namespace {

// Fixture for the special function window: `Open` gives a shown window with its type list already
// selected from the unit, and `Choose` and `Type` drive a label's list or a number box as a user
// would.
class FrmSpecFNTest : public ConfigEditingTest {
 protected:
  // A legacy unit whose special function is `type`, its type list filled
  // from the unit as the board configuration read leaves it.
  FrmSpecFN& Open(int32_t type = 0) {
    // Each test that calls `Open` starts from a fresh legacy unit, so the registers set below are
    // the only ones the window reads beyond the defaults.
    ConnectUnit({.unitType = kUnitLegacy});
    sim.SetRegister(1, kSpecialFunctionTypeRegister, type);
    // This is the value `LblFNunits` shows once the quadratic equation is chosen, as checked in
    // the first type test.
    sim.SetRegister(1, kSpecialFunctionUnitsRegister, 57);  // "%"
    FrmSpecFN& w = Window<FrmSpecFN>();
    ShowActive(w);
    // With type 6 this selection already writes the type register, as
    // `SelectingTheUnitsTypeRunsTheChoiceAsAUsersWould` shows, so the requests are cleared next
    // and `Writes()` in a test holds only what that test did.
    SelectSpecialFunctionType();
    sim.ClearRequests();
    return w;
  }
  // Clicking the label swaps in its list; if `text` is not in the list, `findText` gives -1 and
  // the list is left with nothing selected.
  static void Choose(HyperlinkLabel* label, FormComboBox* combo, const QString& text) {
    QTest::mouseClick(label, Qt::LeftButton);
    combo->SetListIndex(combo->findText(text));
  }
  // Selecting all first makes the typed text replace the shown value instead of joining it; Return
  // commits the entry while the box still has focus.
  static void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  }
};

}  // namespace

// Runs on a window that is neither shown nor filled from a unit, so it checks the state the window
// starts with.
TEST_F(FrmSpecFNTest, EveryControlIsThereByName) {
  FrmSpecFN& w = Window<FrmSpecFN>();
  for (const char* name : {"barUnitType", "LblSlave", "LblSerial", "Label34", "LblFNtype", "LblFNname", "LblFNunits",
                           "CmbFNtype", "CmbFNname", "CmbFNunits", "LblSpecFN_0", "LblSpecFN_11", "LinSpecFN_1",
                           "TxtFNparam_3", "TxtDensWater", "TxtDensA", "TxtDensB", "BtnOK"})
    EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(w.windowTitle(), "Special Function Calculation");
  EXPECT_EQ(w.LblSpecFN[0]->text(), "y = A + Bx + Cx\u00B2");
  EXPECT_EQ(w.LblSpecFN[2]->text(), "where x is base density.");
  // Every formula label starts disabled until a type enables its own.
  for (QLabel* lbl : w.LblSpecFN) EXPECT_FALSE(lbl->isEnabled());
  EXPECT_TRUE(w.CmbFNtype->isHidden());
  // Each fraction bar lies under its "x" and over its "d".
  const int column = w.LblSpecFN[0]->fontMetrics().horizontalAdvance(QLatin1Char('x'));
  EXPECT_EQ(w.LinSpecFN[0]->From().x(), w.LblSpecFN[0]->x() + 9 * column);
  EXPECT_EQ(w.LinSpecFN[1]->From().x(), w.LblSpecFN[0]->x() + 14 * column);
  EXPECT_EQ(w.LblSpecFN[1]->text().indexOf(QLatin1Char('d')), 9);
}

TEST_F(FrmSpecFNTest, EachCaptionEndsABlankBeforeItsValue) {
  FrmSpecFN& w = Window<FrmSpecFN>();
  // The name label gets some text so that its position is checked against a real caption row.
  w.LblFNname->setText("none");
  const std::pair<QLabel*, QLabel*> rows[] = {
      {w.Label34, w.LblFNtype}, {w.LblSpecFN[10], w.LblFNname}, {w.LblSpecFN[11], w.LblFNunits}};
  for (const auto& [caption, value] : rows) {
    // A caption's end is its trimmed text plus one blank; the value label must start at or after
    // that point, so a caption never runs into its value.
    const int end = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text().trimmed() + QLatin1Char(' '));
    EXPECT_LE(end, value->x()) << caption->text().toStdString();
  }
}

TEST_F(FrmSpecFNTest, EachTypeEnablesItsInputs) {
  struct Case {
    int16_t type;
    bool products, water, quadratic;
  };
  // Types 1 and 2 enable the two product densities, types 3, 5 and 7 the density of water, type 6
  // the quadratic inputs, and types 0 and 4 none of them.
  const Case cases[] = {{0, false, false, false}, {1, true, false, false},  {2, true, false, false},
                        {3, false, true, false},  {4, false, false, false}, {5, false, true, false},
                        {6, false, false, true},  {7, false, true, false}};
  FrmSpecFN& w = Window<FrmSpecFN>();
  ShowActive(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Called directly, without a unit, so only the arrangement of the controls is tested and
    // nothing is written.
    ArrangeSpecialFunctionControls(c.type);
    EXPECT_EQ(w.TxtDensA->isEnabled(), c.products);
    EXPECT_EQ(w.TxtDensB->isEnabled(), c.products);
    EXPECT_EQ(w.LblSpecFN[8]->isEnabled(), c.products);
    EXPECT_EQ(w.TxtDensWater->isEnabled(), c.water);
    EXPECT_EQ(w.LblSpecFN[4]->isEnabled(), c.water);
    for (QWidget* q : std::initializer_list<QWidget*>{w.TxtFNparam[0], w.TxtFNparam[3], w.LblFNname, w.LblFNunits,
                                                      w.CmbFNunits, w.LblSpecFN[0], w.LblSpecFN[11]})
      EXPECT_EQ(q->isEnabled(), c.quadratic) << q->objectName().toStdString();
    EXPECT_EQ(w.LinSpecFN[0]->isVisible(), c.quadratic);
    EXPECT_TRUE(w.LblFNtype->isEnabled());
    EXPECT_TRUE(w.TxtDensA->isVisible());  // only the bars are ever hidden
  }
}

TEST_F(FrmSpecFNTest, TheQuadraticEquationBringsItsUnitsAndAnotherTypeTakesThemAway) {
  FrmSpecFN& w = Open(0);
  Choose(w.LblFNtype, w.CmbFNtype, QStringLiteral("quadratic equation"));
  // One choice writes only the type register, with the type's value 6, and also updates the global
  // type and the board configuration window's label.
  EXPECT_EQ(Writes(), std::vector<Write>{Int(6, 6)});
  EXPECT_EQ(gSpecialFunctionType, 6);
  EXPECT_TRUE(w.LinSpecFN[0]->isVisible());
  EXPECT_TRUE(w.TxtFNparam[2]->isEnabled());
  EXPECT_EQ(w.LblFNunits->text(), "%");
  EXPECT_EQ(w.CmbFNunits->count(), 2);
  // The units list is filled with two entries, but none is selected even though the label shows
  // the unit's units.
  EXPECT_EQ(w.CmbFNunits->ListIndex(), -1);
  EXPECT_EQ(w.LblFNtype->text(), "quadratic equation");
  EXPECT_EQ(Window<FrmBoardCfg>().LblFNtype->text(), "quadratic equation");

  // Cleared so the next `Writes()` holds only the second choice.
  sim.ClearRequests();
  Choose(w.LblFNtype, w.CmbFNtype, QStringLiteral("% mass"));
  // "% mass" is type 1; leaving the quadratic equation empties the units list and puts its label
  // back to "(none)".
  EXPECT_EQ(Writes(), std::vector<Write>{Int(6, 1)});
  EXPECT_EQ(w.LblFNunits->text(), "(none)");
  EXPECT_EQ(w.CmbFNunits->count(), 0);
  EXPECT_FALSE(w.LinSpecFN[0]->isVisible());
}

TEST_F(FrmSpecFNTest, ParameterDAndTheDensityOfWaterAreOneRegister) {
  FrmSpecFN& w = Open(6);
  // The decimal symbol is set to a point so that "998.2" and "1e3" parse in the expected way.
  Profile::WriteWinIni("intl", "sDecimal", ".");
  Type(w.TxtFNparam[3], QStringLiteral("998.2"));
  EXPECT_EQ(w.TxtDensWater->text(), "998.2");
  // Switching to type 3 only rearranges the controls, so the density of water becomes the enabled
  // box; it writes nothing, as the final write list shows.
  ArrangeSpecialFunctionControls(3);
  Type(w.TxtDensWater, QStringLiteral("1e3"));
  EXPECT_EQ(w.TxtFNparam[3]->text(), "1000");
  EXPECT_EQ(w.TxtDensWater->text(), "1000");
  // Leaving the box after Enter writes nothing more.
  EXPECT_EQ(Writes(), (std::vector<Write>{Float(178, 998.2f), Float(178, 1000)}));
}

TEST_F(FrmSpecFNTest, ATypeTheListLacksOrThatCannotBeReadSelectsAndWritesNothing) {
  FrmSpecFN& w = Open(3);
  ASSERT_EQ(w.CmbFNtype->Text(), "specific gravity");
  // With the register unreadable, selecting the type again leaves the list as it was.
  sim.SetSupported(1, kSpecialFunctionTypeRegister, false);
  SelectSpecialFunctionType();
  EXPECT_EQ(w.CmbFNtype->Text(), "specific gravity");  // left as it was
  sim.SetSupported(1, kSpecialFunctionTypeRegister, true);
  // A value not in the list clears the selection, but the global type keeps its last good value
  // (3) and nothing is written.
  sim.SetRegister(1, kSpecialFunctionTypeRegister, 42);
  SelectSpecialFunctionType();
  EXPECT_EQ(w.CmbFNtype->ListIndex(), -1);
  EXPECT_EQ(gSpecialFunctionType, 3);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(FrmSpecFNTest, SelectingTheUnitsTypeRunsTheChoiceAsAUsersWould) {
  // The window is neither opened nor shown here; reading type 6 still writes it and enables the
  // quadratic inputs, as a user's choice would.
  FrmSpecFN& w = Window<FrmSpecFN>();
  ConnectUnit({.unitType = kUnitLegacy});
  sim.SetRegister(1, kSpecialFunctionTypeRegister, 6);
  SelectSpecialFunctionType();
  EXPECT_EQ(Writes(), std::vector<Write>{Int(6, 6)});
  EXPECT_EQ(gSpecialFunctionType, 6);
  EXPECT_TRUE(w.TxtFNparam[0]->isEnabled());
  EXPECT_EQ(Window<FrmBoardCfg>().LblFNtype->text(), "quadratic equation");
}

// Each edit writes its register with the chosen value, and nothing else.
TEST_F(FrmSpecFNTest, EditsWriteExactlyTheirRegisters) {
  FrmSpecFN& w = Open(0);
  Profile::WriteWinIni("intl", "sDecimal", ".");
  Choose(w.LblFNtype, w.CmbFNtype, QStringLiteral("quadratic equation"));
  Choose(w.LblFNname, w.CmbFNname, QStringLiteral("Plato"));
  // The unit's register 8 gets 0 for "none" and register 7 gets 9 for "Plato", as the expected
  // writes list.
  Choose(w.LblFNunits, w.CmbFNunits, QStringLiteral("none"));
  Type(w.TxtFNparam[0], QStringLiteral("1.5"));
  Type(w.TxtFNparam[1], QStringLiteral("-2"));
  Type(w.TxtFNparam[2], QStringLiteral("0.0001234"));  // shown with six decimals, written as typed
  // Moving the focus to OK leaves the last box; the expected list shows that this adds no second
  // write for it.
  w.BtnOK->setFocus();
  const std::vector<Write> expected = {Int(6, 6),        Int(7, 9),      Int(8, 0),
                                       Float(175, 1.5f), Float(176, -2), Float(177, 0.0001234f)};
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(w.TxtFNparam[2]->text(), "0.000123");
  // OK closes the window and writes nothing more.
  w.BtnOK->click();
  EXPECT_FALSE(w.isVisible());
}

// A number wider than its box shows from its start: 1.00025E+03 does not read as .00025E+03.
TEST_F(FrmSpecFNTest, ALongNumberShowsItsStart) {
  FrmSpecFN& w = Open(6);
  Profile::WriteWinIni("intl", "sDecimal", ".");
  // 1000.25 does not fit the box as a plain number, so both linked boxes show it in exponent form
  // with the cursor at 0, and the register gets the typed value once.
  Type(w.TxtFNparam[3], QStringLiteral("1000.25"));
  w.BtnOK->setFocus();
  for (QLineEdit* box : {w.TxtFNparam[3], w.TxtDensWater}) {
    EXPECT_EQ(box->text(), "1.00025E+03");
    EXPECT_EQ(box->cursorPosition(), 0);
  }
  EXPECT_EQ(Writes(), std::vector<Write>{Float(178, 1000.25f)});
}
