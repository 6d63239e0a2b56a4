/*
 * Tests the Working Copies window, whose four factor pages hold labels with a Tag property giving
 * a register number, some with a trailing *. A layout step enables pages and hides legends by unit
 * type, and the reverse-restore buttons follow engineer status at activation. A refresh fills the
 * labels from the unit or the simulated values, and transfers write one set of registers into
 * another. The fixture is SimulatedUnitTest, whose Unit and Sim helpers pick a unit type and set
 * simulated register values, and a fake clock covers the waits inside transfers.
 */
#include "calibration/FrmWorking.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "calibration/FakeUnit.h"
#include "live/FrmDiagnostics.h"
#include "support/FakeClock.h"
#include "tests/configuration/SimulatedUnitFixture.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

class FrmWorkingTest : public SimulatedUnitTest {
 protected:
  static FrmWorking& W() { return Window<FrmWorking>(); }
  static QLabel* L(const char* name) { return W().findChild<QLabel*>(QString::fromLatin1(name)); }
  // Not hidden by the window's own decision (a page not shown hides its controls as well).
  static bool Shown(QWidget* w) { return !w->isHidden(); }
  static void Activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
  }
  // The eight transfer buttons, a forward and a reverse button for each of the four pages.
  static std::vector<QPushButton*> TransferButtons() {
    FrmWorking& w = W();
    return {w.BtnRestoreTrans, w.BtnReverseRestoreKFactors, w.BtnRestoreVisc,     w.BtnReverseRestoreVFactors,
            w.BtnRestoreBoard, w.BtnReverseRestoreBoardFactors, w.btnRestoreKVFactors, w.btnReverseRestoreKVFactors};
  }
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 250};
};

TEST_F(FrmWorkingTest, ControlsCarryTheirNamesAndTags) {
  FrmWorking& w = W();
  EXPECT_EQ(w.windowTitle(), "Working Copies");
  ASSERT_EQ(w.TabFactors->count(), 4);
  EXPECT_EQ(w.TabFactors->tabText(0), "K Factors");
  EXPECT_EQ(w.TabFactors->tabText(3), "kV Factors");
  EXPECT_EQ(w.tabRanges->tabText(1), "Range 2");
  EXPECT_EQ(w.TabFactors->currentIndex(), 0);
  const struct {
    const char* name;
    const char* tag;
  } labels[] = {{"LblK0", "128"},        {"LblK21B_WP", "200*"},     {"LblV2_1", "428"},      {"LblV0WP_0", "322"},
                {"lblkV6WP_1", "346"},   {"LblXtalWP", "65"},        {"LblAna3Range", "19*"}, {"LblPRT_WP", "64"}};
  for (const auto& l : labels) {
    QLabel* label = L(l.name);
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->property("Tag").toString(), QString::fromLatin1(l.tag)) << l.name;
  }
  // 58 labels carry a Tag, and TaggedLabels must return all of them and no other.
  EXPECT_EQ(w.TaggedLabels().size(), 58u);
  int tagged = 0;
  for (QLabel* label : w.findChildren<QLabel*>())
    if (!label->property("Tag").toString().isEmpty()) ++tagged;
  EXPECT_EQ(tagged, 58) << "no other label has a tag";
  for (QPushButton* b : TransferButtons()) EXPECT_NE(b, nullptr);
  EXPECT_EQ(w.BtnReverseRestoreKFactors->text(), "Reverse restore");
  // Reverse buttons start hidden and appear only after an activation under engineer status.
  EXPECT_FALSE(Shown(w.BtnReverseRestoreKFactors)) << "hidden until engineer status shows them";
}

TEST_F(FrmWorkingTest, UpdateStateAppliesTheLayout) {
  FrmWorking& w = W();
  Unit(kUnitTR21MediumQ);
  w.UpdateState();
  EXPECT_FALSE(w.TabFactors->isTabEnabled(1));
  EXPECT_TRUE(w.TabFactors->isTabEnabled(3));
  EXPECT_FALSE(w.tabKVRanges->isTabEnabled(1));
  EXPECT_FALSE(Shown(w.LblK20ALegend));
  // Hiding a row's legend leaves its value label shown, so the layout checks look at the legends
  // and the Analogue value arrays.
  EXPECT_TRUE(Shown(L("LblK20A"))) << "the value labels stay";
  EXPECT_FALSE(Shown(w.LblAna3OffsetLegend));
  EXPECT_FALSE(Shown(w.Analogue3Values[3]));
  Unit(kUnitTR21Standard);
  w.UpdateState();
  EXPECT_FALSE(w.TabFactors->isTabEnabled(3));
  EXPECT_FALSE(w.tabKVRanges->isTabEnabled(1)) << "left as it was without the kV page";
  Unit(kUnitLegacy);
  w.UpdateState();
  EXPECT_TRUE(Shown(w.LblK21BLegend));
  EXPECT_TRUE(Shown(w.LblAna3RangeLegend));
  EXPECT_TRUE(Shown(w.Analogue2Values[0]));
  Unit(kUnitVS31Lenvara);
  w.UpdateState();
  EXPECT_TRUE(w.TabFactors->isTabEnabled(1));
  EXPECT_TRUE(w.tabKVRanges->isTabEnabled(1));
  EXPECT_TRUE(w.tabRanges->isTabEnabled(1));
  EXPECT_FALSE(Shown(w.LblAna2OffsetLegend)) << "no second output";
}

TEST_F(FrmWorkingTest, EngineerStatusShowsReverseButtonsAtTheNextActivation) {
  SetEngineerStatus(false);
  FrmWorking& w = W();
  Activate(w);
  EXPECT_FALSE(Shown(w.BtnReverseRestoreBoardFactors));
  SetEngineerStatus(true);
  // A status change does not reach the window on its own. Activating another widget and then this
  // one again is what makes the window apply it.
  EXPECT_FALSE(Shown(w.BtnReverseRestoreBoardFactors)) << "not before the window is activated again";
  QWidget other;
  Activate(other);
  Activate(w);
  for (QPushButton* b : {w.BtnReverseRestoreKFactors, w.BtnReverseRestoreVFactors, w.BtnReverseRestoreBoardFactors,
                         w.btnReverseRestoreKVFactors})
    EXPECT_TRUE(Shown(b)) << b->objectName().toStdString();
  SetEngineerStatus(false);
  Activate(other);
  Activate(w);
  EXPECT_FALSE(Shown(w.btnReverseRestoreKVFactors));
}

TEST_F(FrmWorkingTest, RefreshFillsWhatAppliesAndEnablesTheWindow) {
  Unit(kUnitTR21Standard);
  // The float simulated for register 192 shows in LblK0WP as -1200.5.
  Sim(192, QVariant::fromValue(-1200.5F));
  FrmWorking& w = W();
  // The window is disabled and a label holds stale text, so the test can see the refresh re-enable
  // the window and blank the labels that do not apply.
  w.setEnabled(false);
  L("LblK20A")->setText("old");
  RefreshWorkingValues();
  EXPECT_TRUE(w.isEnabled());
  EXPECT_EQ(L("LblK0WP")->text(), "-1200.5");
  EXPECT_EQ(L("LblK20A")->text(), "") << "K20A does not apply to a Veltrix unit";
  EXPECT_EQ(L("LblV0_0")->text(), "") << "nor V0";
  EXPECT_EQ(L("LblPRT")->text(), "1");
}

TEST_F(FrmWorkingTest, SimulatedRestoreChangesTheSimulatedValuesTheNextOpeningReads) {
  Sim(192, QVariant::fromValue(3.5F));
  Sim(128, QVariant::fromValue(-7.25F));
  RefreshWorkingValues();
  EXPECT_EQ(L("LblK0")->text(), "-7.25");
  // The restore copies the simulated value of 192 (3.5) into the simulated base of 128. The next
  // refresh therefore shows 3.5 in LblK0 where -7.25 was before.
  W().BtnRestoreTrans->click();
  EXPECT_EQ(dialogs.messages.size(), 1) << "the confirmation only";
  EXPECT_EQ(db().Location(128)->SimBaseValue.toFloat(), 3.5F);
  L("LblK0")->setText("stale");
  RefreshWorkingValues();
  EXPECT_EQ(L("LblK0")->text(), "3.5");
}

TEST_F(FrmWorkingTest, TransferMarksItsDestinationsWithButtonsOff) {
  FakeUnit unit;
  for (int16_t reg = 64; reg <= 71; ++reg) unit.Set(reg, reg);
  FrmWorking& w = W();
  RefreshWorkingValues();
  std::vector<bool> enabledDuringWrites;
  std::vector<bool> previousUnderlined;
  // During each write the hook records whether each transfer button is enabled, and at the write
  // of register 21 whether LblPRT is underlined as a destination.
  unit.afterWrite = [&](int16_t reg, const QVariant&) {
    for (QPushButton* b : TransferButtons()) enabledDuringWrites.push_back(b->isEnabled());
    if (reg == 21) previousUnderlined.push_back(L("LblPRT")->font().underline());
  };
  w.BtnRestoreBoard->click();
  ASSERT_FALSE(enabledDuringWrites.empty());
  // No button is enabled at any write of the transfer, and all come back enabled once it ends.
  EXPECT_EQ(std::count(enabledDuringWrites.begin(), enabledDuringWrites.end(), true), 0);
  EXPECT_EQ(previousUnderlined, std::vector<bool>{true});
  EXPECT_FALSE(L("LblPRT")->font().underline()) << "plain again after the closing wait";
  for (QPushButton* b : TransferButtons()) EXPECT_TRUE(b->isEnabled());
}

TEST_F(FrmWorkingTest, OkReturnsToTheDiagnostics) {
  FrmWorking& w = W();
  w.show();
  // OK also clears an abort request that was left set.
  gAbortRequested = true;
  w.BtnOK->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(gAbortRequested);
  EXPECT_TRUE(Window<FrmDiagnostics>().isVisible());
}

}  // namespace
