/*
 * Tests the API Referral window of a legacy unit connected in SetUp, using the request log to see
 * which registers each action writes. Choosing a product writes its code to register 0, and a
 * preset also writes both factors to 182 and 183. A reference option writes 1 and 2, while the
 * user temperature option waits for OK. Entry boxes commit on Enter or when focus leaves, and OK
 * fills an empty second reference with 20. Text or selections set by code, or under
 * SuppressEventsGuard, write nothing.
 */
#include "configuration/FrmAPIref.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <bit>

#include "base/ScopeGuards.h"
#include "configuration/FloatEntry.h"
#include "configuration/FloatEntryBox.h"
#include "configuration/ProductReferral.h"
#include "platform/Profile.h"
#include "platform/forms/FormComboBox.h"
#include "platform/forms/OptionGroup.h"
#include "tests/app/GuardFixture.h"
#include "windows/Windows.h"

using namespace ProductReferral;

namespace {

// The window on a connected legacy unit; the unit's writes recorded.
class FrmAPIrefTest : public GuardTest {
 protected:
  // The unit is connected before each test, so the window's writes reach slave 1.
  void SetUp() override {
    GuardTest::SetUp();
    ConnectUnit({.unitType = kUnitLegacy});
  }
  // Events from showing and activating are processed before the log is cleared, so only the test's
  // own actions count.
  FrmAPIref& Shown() {
    FrmAPIref& w = Window<FrmAPIref>();
    w.show();
    w.activateWindow();
    QCoreApplication::processEvents();
    sim.ClearRequests();
    return w;
  }
  // Reads slave 1's register back as the float whose bits it holds.
  float Float(int reg) const { return std::bit_cast<float>(sim.Register(1, reg)); }
  // Focus is given first, so the keys arrive as a user's typing would.
  static void Type(QLineEdit* box, const char* keys) {
    box->setFocus();
    QTest::keyClicks(box, keys);
  }
  static void Enter(QLineEdit* box) { QTest::keyClick(box, Qt::Key_Return); }
};

}  // namespace

TEST_F(FrmAPIrefTest, EveryControlIsThereByName) {
  FrmAPIref& w = Window<FrmAPIref>();
  for (const char* name : {"barUnitType", "CmbProduct", "TxtK0", "TxtK1", "LblK0Set", "LblK1Set", "BtnMetric",
                           "BtnImperial", "btnUserTemp", "lblUserTempLegend", "txtUserTemp", "Line1",
                           "lblRefTemp2Legend", "txtRefTemp2", "BtnOK", "Label6", "LblSlave", "LblSerial"})
    EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(name))) << name;
  EXPECT_EQ(w.windowTitle(), "API Referral");
  EXPECT_EQ(w.size(), QSize(409, 226));
  ASSERT_EQ(w.CmbProduct->ListCount(), 6);
  EXPECT_EQ(w.CmbProduct->List(4), "User - jet fuels");
  EXPECT_EQ(w.CmbProduct->ListIndex(), -1);
  EXPECT_EQ(w.Reference->Selected(), OptionGroup::kNone);
}

// The preset writes register 0 (value 2), then 182 and 183, in that order. The written pair maps
// back to kJetFuels through ProductTypeFromAPIFactors.
TEST_F(FrmAPIrefTest, JetFuelsWritesTheTypeAndThePresetConstants) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kJetFuels);
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{0, 182, 183}));
  EXPECT_EQ(sim.Register(1, 0), 2);
  EXPECT_EQ(Float(182), 594.5418f);
  EXPECT_EQ(Float(183), 0.0f);
  EXPECT_EQ(w.LblK0Set->text(), "(SET)");
  EXPECT_EQ(w.LblK1Set->text(), "(SET)");
  EXPECT_FALSE(w.TxtK0->isEnabled());
  EXPECT_FALSE(w.TxtK1->isEnabled());
  EXPECT_EQ(w.TxtK0->text(), "594.5418");
  EXPECT_EQ(ProductTypeFromAPIFactors(Float(182), Float(183)), kJetFuels);
}

TEST_F(FrmAPIrefTest, RefinedWritesOnlyTheTypeAndOpensTheBoxes) {
  FrmAPIref& w = Shown();
  // Gasolines is chosen first so that refined is a change. Once the log is cleared, only refined's
  // own writes remain.
  w.CmbProduct->SetListIndex(kGasolines);
  sim.ClearRequests();
  w.CmbProduct->SetListIndex(kRefined);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{0});
  EXPECT_EQ(sim.Register(1, 0), 1);
  EXPECT_TRUE(w.TxtK0->isEnabled());
  EXPECT_TRUE(w.TxtK1->isEnabled());
  EXPECT_EQ(w.TxtK1->text(), ".43884");
  EXPECT_TRUE(w.LblK0Set->text().isEmpty());
  EXPECT_EQ(QApplication::focusWidget(), w.TxtK0);
}

TEST_F(FrmAPIrefTest, NoHandlerWritesWhileCodeChangesTheControls) {
  FrmAPIref& w = Shown();
  {
    // The guard holds while the selections change. The labels and enabled states still follow
    // them, but no handler writes.
    SuppressEventsGuard quiet;
    w.CmbProduct->SetListIndex(kFuelOils);
    w.Reference->Select(FrmAPIref::kMetric);
    w.Reference->Select(FrmAPIref::kImperial);
    w.Reference->Select(FrmAPIref::kUserTemperature);
  }
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(w.LblK1Set->text(), "(SET)");
  EXPECT_TRUE(w.txtUserTemp->isEnabled());
}

// Imperial writes 60 and 14.5 to registers 1 and 2. Choosing the user temperature only enables its
// box and legend.
TEST_F(FrmAPIrefTest, ReferencePresetsWriteTemperatureAndPressure) {
  FrmAPIref& w = Shown();
  w.Reference->Select(FrmAPIref::kImperial);
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Float(1), 60.0f);
  EXPECT_EQ(Float(2), 14.5f);
  EXPECT_FALSE(w.txtUserTemp->isEnabled());
  sim.ClearRequests();
  w.Reference->Select(FrmAPIref::kUserTemperature);
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_TRUE(w.txtUserTemp->isEnabled());
  EXPECT_TRUE(w.lblUserTempLegend->isEnabled());
}

TEST_F(FrmAPIrefTest, EntryBoxesCheckAndWrite) {
  FrmAPIref& w = Shown();
  w.TxtK0->setText(QStringLiteral("5"));
  w.TxtK1->setText(QStringLiteral("3"));
  w.CmbProduct->SetListIndex(kUserFactors);
  w.TxtK1->setFocus();  // leaving K0 as code filled it writes nothing
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{0}));
  sim.ClearRequests();
  // K1 is emptied and Enter pressed. This gives the "must supply" message and brings back the
  // unit's "3" rather than writing.
  w.TxtK1->setFocus();
  w.TxtK1->selectAll();
  QTest::keyClick(w.TxtK1, Qt::Key_Backspace);
  Enter(w.TxtK1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "You must supply K1.");
  EXPECT_EQ(dialogs.LastMessage().title, "General Error");
  EXPECT_EQ(w.TxtK1->text(), "3") << "an empty box shows the unit's value again";
  // Leaving after the refusal writes nothing, says nothing more and clears the flag.
  w.TxtK0->clear();
  // The 'x' is refused and the 'e' shown as "E". Enter then writes 1E3 to register 182 as 1000.
  Type(w.TxtK0, "1e3x");
  EXPECT_FALSE(gEntryHandled);
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(w.TxtK0->text(), "1E3");
  Enter(w.TxtK0);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{182});
  EXPECT_EQ(Float(182), 1000.0f);
}

// Enter writes register 182 once. Focus moving back and forth afterwards, with no edit, writes
// nothing more.
TEST_F(FrmAPIrefTest, EnterThenLeavingWritesOnce) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kUserFactors);
  sim.ClearRequests();
  Type(w.TxtK0, "12.5");
  Enter(w.TxtK0);
  w.TxtK1->setFocus();
  w.TxtK0->setFocus();
  w.TxtK1->setFocus();
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{182}));
  EXPECT_EQ(Float(182), 12.5f);
}

// The box commits as the others do; OK asks for an empty one.
TEST_F(FrmAPIrefTest, SecondReferenceTemperatureCommitsOnEnterAndOnLeaving) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kCrude);
  w.Reference->Select(FrmAPIref::kMetric);
  w.txtRefTemp2->setText(QStringLiteral("20"));
  sim.ClearRequests();
  w.txtRefTemp2->setFocus();
  w.txtRefTemp2->selectAll();
  // A lone "-" is refused on Enter with a format error, and nothing is written.
  QTest::keyClicks(w.txtRefTemp2, QStringLiteral("-"));
  Enter(w.txtRefTemp2);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "Ref temp 2 must be a valid float.");
  EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
  dialogs.messages.clear();
  w.txtRefTemp2->selectAll();
  QTest::keyClicks(w.txtRefTemp2, QStringLiteral("25.5"));
  EXPECT_TRUE(WrittenRegisters().empty()) << "typing alone writes nothing";
  // Moving focus away commits 25.5 to register 53; typing alone did not.
  w.BtnMetric->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{53});
  EXPECT_EQ(Float(53), 25.5f);
  // Emptied and left: nothing said, nothing written, until OK puts the default in and writes it.
  sim.ClearRequests();
  w.txtRefTemp2->setFocus();
  w.txtRefTemp2->selectAll();
  QTest::keyClick(w.txtRefTemp2, Qt::Key_Backspace);
  w.BtnMetric->setFocus(Qt::MouseFocusReason);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(WrittenRegisters().empty());
  w.BtnOK->click();
  EXPECT_EQ(w.txtRefTemp2->text(), "20.0");
  EXPECT_EQ(WrittenRegisters(), std::vector<int>{53});
  EXPECT_EQ(Float(53), 20.0f);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FrmAPIrefTest, TextsFromCodeAreNotWrittenBack) {
  FrmAPIref& w = Shown();
  w.txtRefTemp2->setText(QStringLiteral("0"));  // as the read fills it, also from a failed read
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// In each locale, OK writes 20 to register 53 and shows it with that locale's decimal symbol. It
// also says that no reference option is chosen, and the window stays open. The loop ends with ","
// left as the symbol.
TEST_F(FrmAPIrefTest, OkWithAnEmptySecondReferenceTemperatureWrites20InEitherLocale) {
  for (const char* symbol : {".", ","}) {
    SCOPED_TRACE(symbol);
    Profile::WriteWinIni("intl", "sDecimal", symbol);
    FrmAPIref& w = Shown();
    w.CmbProduct->SetListIndex(kCrude);
    w.txtRefTemp2->clear();
    sim.ClearRequests();
    dialogs.messages.clear();
    w.BtnOK->click();
    EXPECT_EQ(w.txtRefTemp2->text(), QStringLiteral("20") + QLatin1String(symbol) + QStringLiteral("0"));
    EXPECT_EQ(WrittenRegisters(), std::vector<int>{53});
    EXPECT_EQ(Float(53), 20.0f);
    // No reference option yet: OK says so after its writes and stays open.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().text, "You must select either metric, imperial or user reference values.");
    EXPECT_TRUE(w.isVisible());
    // A preset shown in this locale passes its own check untouched.
    w.CmbProduct->SetListIndex(kGasolines);
    // Gasolines' K1 text is checked as accepted under the current decimal symbol.
    EXPECT_EQ(CheckEntryText(w.TxtK1->text()), EntryCheck::Accepted);
  }
}

// Choosing "User temp." gives the unit its temperature and pressure at OK;
// a second OK, with nothing changed, writes nothing.
TEST_F(FrmAPIrefTest, OkWithTheUserTemperature) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kCrude);
  w.txtRefTemp2->setText(QStringLiteral("20"));
  w.Reference->Select(FrmAPIref::kUserTemperature);
  w.txtUserTemp->setText(QStringLiteral("35"));
  // The window is shown again before each press because OK hides it. The first press writes
  // registers 1 and 2; the second finds them equal and writes none.
  for (int press = 0; press < 2; ++press) {
    w.show();
    sim.ClearRequests();
    w.BtnOK->click();
    EXPECT_EQ(WrittenRegisters(), press == 0 ? (std::vector<int>{1, 2}) : std::vector<int>{});
    EXPECT_EQ(Float(1), 35.0f);
    EXPECT_EQ(Float(2), 1.013f);
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// Enter in the user temperature writes the temperature alone; OK writes the
// temperature with the option's pressure.
TEST_F(FrmAPIrefTest, EnterInTheUserTemperatureWritesTheTemperatureAndOkThePair) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kCrude);
  w.txtRefTemp2->setText(QStringLiteral("20"));
  // Imperial first puts 14.5 in register 2, which Enter in the user temperature box leaves as it
  // is. OK then writes 1.013 with the temperature.
  w.BtnImperial->click();
  w.btnUserTemp->click();
  sim.ClearRequests();
  Type(w.txtUserTemp, "25");
  Enter(w.txtUserTemp);
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{1}));
  EXPECT_EQ(Float(1), 25.0f);
  EXPECT_EQ(Float(2), 14.5f);
  sim.ClearRequests();
  w.BtnOK->click();
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Float(1), 25.0f);
  EXPECT_EQ(Float(2), 1.013f);
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A box left as the unit's value was put in stands for that value, not for
// its rounded text: OK gives the unit back exactly what it held.
TEST_F(FrmAPIrefTest, OkWritesTheUnitsOwnTemperatureWhenTheBoxIsUntouched) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kCrude);
  w.txtRefTemp2->setText(QStringLiteral("20"));
  // A value with more digits than the box's format shows. The assertion confirms that the shown
  // text parses to a different float.
  const float held = 15.123456f;
  ShowNumber(w.txtUserTemp, ShownNumberOf(QVariant::fromValue(held), kRangeEntryFormat));
  ASSERT_NE(static_cast<float>(LocalNumberValue(w.txtUserTemp->text()).value_or(0)), held) << "the box shows it rounded";
  w.BtnMetric->click();
  w.btnUserTemp->click();
  sim.ClearRequests();
  w.BtnOK->click();
  EXPECT_EQ(WrittenRegisters(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Float(1), held);
  EXPECT_EQ(Float(2), 1.013f);
}

TEST_F(FrmAPIrefTest, OkChecksTheUserTemperatureBeforeWritingIt) {
  FrmAPIref& w = Shown();
  w.CmbProduct->SetListIndex(kCrude);
  w.Reference->Select(FrmAPIref::kUserTemperature);
  // "3,5" is refused before any write. The window stays open with focus back in the box.
  w.txtUserTemp->setText(QStringLiteral("3,5"));
  sim.ClearRequests();
  w.BtnOK->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().text, "User temp must be a valid float.");
  EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
  EXPECT_TRUE(WrittenRegisters().empty());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), w.txtUserTemp);
}

TEST_F(FrmAPIrefTest, PresetsAreAvailableAfterTheWindowIsCreatedAgain) {
  // The deferred delete is run, so the window is really destroyed before the preset factors are
  // asked for through the static call.
  Window<FrmAPIref>().close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(ExistingWindow<FrmAPIref>());
  float k[6] = {};
  FrmAPIref::GetExtendedAPIProductTypeFactors(k[0], k[1], k[2], k[3], k[4], k[5]);
  EXPECT_EQ(k[0], 346.4228f);
  EXPECT_EQ(k[3], 0.0f);
  EXPECT_EQ(k[5], 0.48618f);
  // A window made again starts with no product chosen.
  EXPECT_EQ(Window<FrmAPIref>().CmbProduct->ListIndex(), -1);
}
