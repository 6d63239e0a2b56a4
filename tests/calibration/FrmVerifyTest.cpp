/*
 * Drives the Verify Calculations window against a FakeUnit. Its tick boxes mirror bits of the fix
 * word in register 22, typed values are written when Enter is pressed on a ticked row, each page
 * refreshes its readings, and closing clears the fixes. The fixture sets up a two-period unit
 * whose registers each hold their own number over ten, so the readings shown are predictable. A
 * fake clock and scripted dialogs keep the run free of real time and real boxes. The tests also
 * check that the busy flag is released however an entry ends, including when the window is closed
 * in the middle of one.
 */
#include <gtest/gtest.h>

#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/FrmVNLmain.h"
#include "base/Globals.h"
#include "calibration/FakeUnit.h"
#include "calibration/FrmVerify.h"
#include "device/ConnectedUnit.h"
#include "live/FrmDiagnostics.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "windows/Windows.h"

namespace {

class FrmVerifyTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
    unit.SetBits(0);
    // 289 in register 403 makes the viscosity box follow the dynamic source. The later tests show
    // 290 switching it to kinematic and 0 switching it off.
    unit.Set(403, 289);
    // Each register holds its number over ten, so a box showing 25.7 holds the reading of register
    // 257.
    for (int16_t reg : {257, 258, 259, 260, 261, 287, 146, 289, 290, 291}) unit.Set(reg, reg / 10.0);
    unit.supported.insert(287);  // a unit with two time periods
  }
  // Opens the window as a user would and lets its first activation run, which may read and write
  // the fix word. It then empties the log, so each test sees only the accesses its own actions
  // cause.
  FrmVerify& Shown() {
    FrmVerify& w = Window<FrmVerify>();
    w.UpdateState();
    w.show();
    // The activation that showing raises, before the test begins.
    w.activateWindow();
    QCoreApplication::processEvents();
    unit.log.clear();
    return w;
  }
  // Collects every value written to register 22, in order, so a test can count the writes as well
  // as see the final word.
  std::vector<int> FixWords() const {
    std::vector<int> out;
    for (const FakeUnit::Access& a : unit.Writes())
      if (a.reg == 22) out.push_back(a.value.toInt());
    return out;
  }
  // Box states come in a fixed order: line density, base density, the four temperature boxes, time
  // period, Q and viscosity, nine entries in all.
  static std::vector<bool> Ticks(const FrmVerify& w) {
    std::vector<bool> out = {w.BtnFixLineDensity->isChecked(), w.BtnFixBaseDensity->isChecked()};
    for (QCheckBox* box : w.BtnFixTemperature) out.push_back(box->isChecked());
    out.push_back(w.BtnFixTimePeriod->isChecked());
    out.push_back(w.BtnFixQ->isChecked());
    out.push_back(w.BtnFixDynViscosity->isChecked());
    return out;
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 250};
  ScriptedDialogs dialogs;
  FakeUnit unit;
};

TEST_F(FrmVerifyTest, ControlsCarryTheirNames) {
  FrmVerify& w = Window<FrmVerify>();
  EXPECT_EQ(w.windowTitle(), "Verify Calculations");
  for (const char* name : {"TabFixings", "BtnRefresh", "BtnOK", "LblInfo", "LblUpdating", "BtnFixTemperature_3",
                           "TxtTemperature_0", "LblFixPressure_1", "TxtPressure_0", "LblAirCheckResult",
                           "lblRefViscSwitchedOff", "LblPleaseWait", "TxtQ", "LblBaseViscosityResult"})
    EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
  // There are six pages with the air check last, and page 4 is selected when the window is first
  // made.
  ASSERT_EQ(w.TabFixings->count(), 6);
  EXPECT_EQ(w.TabFixings->tabText(5), "Air Check");
  EXPECT_EQ(w.TabFixings->currentIndex(), 4);
}

TEST_F(FrmVerifyTest, UpdateStateFitsThePagesToTheUnit) {
  FrmVerify& w = Window<FrmVerify>();
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  Window<FrmVNLmain>().UpdateState();
  w.UpdateState();
  // On this unit type pages 3 and 4 are disabled. The main window is updated first because page 4
  // follows the visibility of its MnuRefViscosity item, as the last check shows.
  EXPECT_FALSE(w.TabFixings->isTabEnabled(3));
  EXPECT_FALSE(w.TabFixings->isTabEnabled(4));
  EXPECT_TRUE(w.LblFixPressure[0]->isHidden()) << "a Veltrix unit has no pressure row on page 0";
  EXPECT_FALSE(w.TxtPressure[1]->isHidden());
  gConnectedUnit().SetUnitType(kUnitLegacy);
  w.UpdateState();
  EXPECT_FALSE(w.TxtPressure[0]->isHidden());
  gConnectedUnit().SetUnitType(kUnitVS31Lenvara);
  Window<FrmVNLmain>().UpdateState();
  w.UpdateState();
  EXPECT_TRUE(w.TabFixings->isTabEnabled(3));
  EXPECT_EQ(w.TabFixings->isTabEnabled(4), Window<FrmVNLmain>().MenuItem("MnuRefViscosity")->isVisible());
}

TEST_F(FrmVerifyTest, TemperatureBoxesMirrorWithOneWriteAClick) {
  FrmVerify& w = Shown();
  // With bits 0x101 already set, the click adds bit 0x04 in one write (0x105) and ticks all four
  // temperature boxes together. It reads only the fix word and that page's two readings.
  unit.SetBits(0x101);
  w.BtnFixTemperature[2]->click();
  EXPECT_EQ(Ticks(w), (std::vector<bool>{false, false, true, true, true, true, false, false, false}));
  EXPECT_EQ(FixWords(), (std::vector<int>{0x105}));
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{22, 259, 260})) << "mask 36";
  unit.log.clear();
  // Unticking any temperature box unticks all four and clears bit 0x04 again, leaving 0x101.
  w.BtnFixTemperature[0]->click();
  EXPECT_EQ(Ticks(w), std::vector<bool>(9, false));
  EXPECT_EQ(FixWords(), (std::vector<int>{0x101}));
}

TEST_F(FrmVerifyTest, ActivationTicksTheBoxesOfTheFixWord) {
  FrmVerify& w = Shown();
  // 0x41 ticks the line density and viscosity boxes. Each box the activation changes writes the
  // fix word once, so two boxes give two writes of 0x41.
  unit.SetBits(0x41);
  w.Form_Activate();
  EXPECT_EQ(Ticks(w), (std::vector<bool>{true, false, false, false, false, false, false, false, true}));
  EXPECT_EQ(FixWords(), (std::vector<int>{0x41, 0x41})) << "one write for each box that changed";
  EXPECT_EQ(w.BtnFixDynViscosity->text(), "Dynamic viscosity");
  unit.log.clear();
  // A second activation finds the boxes already matching the word and writes nothing.
  w.Form_Activate();
  EXPECT_TRUE(FixWords().empty()) << "boxes already in line write nothing";
}

TEST_F(FrmVerifyTest, KinematicSourceMakesTheViscosityBoxFollowBit0x80) {
  FrmVerify& w = Shown();
  // With 290 in register 403 the viscosity box follows bit 0x80 instead, so 0x41 leaves it clear,
  // and clicking it sets 0x80 to give 0xC1.
  unit.Set(403, 290);
  unit.SetBits(0x41);
  w.Form_Activate();
  EXPECT_EQ(Ticks(w), (std::vector<bool>{true, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(w.BtnFixDynViscosity->text(), "Kinematic viscosity");
  EXPECT_FALSE(w.lblRefViscSwitchedOff->isVisibleTo(&w));
  w.BtnFixDynViscosity->click();
  EXPECT_EQ(unit.Bits(), 0xC1);
  // 0 in register 403 hides the viscosity box and shows lblRefViscSwitchedOff instead.
  unit.Set(403, 0);
  w.Form_Activate();
  EXPECT_TRUE(w.lblRefViscSwitchedOff->isVisibleTo(&w));
  EXPECT_FALSE(w.BtnFixDynViscosity->isVisibleTo(&w));
}

TEST_F(FrmVerifyTest, FixClickWithUnreadableWordPutsTheBoxBack) {
  FrmVerify& w = Shown();
  // With the fix word unreadable a click cannot be applied, so each box goes back to clear and
  // nothing is written.
  unit.failingReads.insert(22);
  w.BtnFixLineDensity->click();
  w.BtnFixTemperature[1]->click();
  EXPECT_EQ(Ticks(w), std::vector<bool>(9, false));
  EXPECT_TRUE(unit.Writes().empty());
}

TEST_F(FrmVerifyTest, EnterTypedValues) {
  FrmVerify& w = Shown();
  // Letters never reach the box; "1,5" does, and is no number with ".".
  QTest::keyClicks(w.TxtLineDensity, "1a,5");
  EXPECT_EQ(w.TxtLineDensity->text(), "1,5");
  // Return on an unticked row does nothing: no box appears, nothing is written and the text stays.
  QTest::keyClick(w.TxtLineDensity, Qt::Key_Return);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << "no tick: Enter is swallowed";
  EXPECT_EQ(w.TxtLineDensity->text(), "1,5");
  EXPECT_FALSE(gBusy);

  unit.SetBits(0);
  // Ticking line density refreshes its reading into the box, which is why the text is set again
  // below.
  w.BtnFixLineDensity->click();  // its refresh shows the reading in the box
  w.TxtLineDensity->setText("1,5");
  unit.log.clear();
  // Enter on a ticked row checks the text before any unit access. "1,5" is no number with "." as
  // separator, so a Format Error box appears and the log stays empty.
  QTest::keyClick(w.TxtLineDensity, Qt::Key_Enter);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
  EXPECT_TRUE(unit.log.empty());
  EXPECT_FALSE(gBusy);

  w.TxtLineDensity->setText("1.5");
  // A valid number writes register 23 only. The refresh then replaces the typed 1.5 with the
  // unit's reading of 25.7 from register 257.
  QTest::keyClick(w.TxtLineDensity, Qt::Key_Return);
  EXPECT_EQ(unit.WrittenRegisters(), (std::vector<int16_t>{23}));
  EXPECT_EQ(w.TxtLineDensity->text(), "25.7") << "the refresh shows the unit's reading";
  EXPECT_FALSE(gBusy);
}

TEST_F(FrmVerifyTest, PressureIsWrittenWithoutATick) {
  FrmVerify& w = Shown();
  w.TxtPressure[1]->setText("2");
  // Pressure needs no tick: Enter writes register 146 at once, and the refresh puts the reading
  // into both pressure boxes.
  QTest::keyClick(w.TxtPressure[1], Qt::Key_Return);
  EXPECT_EQ(unit.WrittenRegisters(), (std::vector<int16_t>{146}));
  EXPECT_EQ(w.TxtPressure[0]->text(), "2") << "both boxes show the unit's reading";
}

TEST_F(FrmVerifyTest, TabChangeRefreshesThePageAndAirCheckComputes) {
  FrmVerify& w = Shown();
  // Changing page refreshes that page only, here reading registers 258 to 260. The busy flag and
  // the updating label are clear afterwards.
  w.TabFixings->setCurrentIndex(2);
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{258, 259, 260}));
  EXPECT_EQ(w.LblSpecialFNResult->text(), "26");
  EXPECT_FALSE(gBusy);
  EXPECT_FALSE(w.LblUpdating->isVisibleTo(&w));
  EXPECT_TRUE(w.LblInfo->isVisibleTo(&w));

  // These are the same inputs as the air point check's worked example, with 287 as the time period
  // since this unit has two periods, so the result is 1010 µs.
  for (auto [reg, value] : {std::pair{129, 1.0}, {130, 0.0}, {132, 2.0}, {287, 1000.0}, {259, 25.0}, {5, 0.0}})
    unit.Set(static_cast<int16_t>(reg), value);
  w.TabFixings->setCurrentIndex(5);
  EXPECT_EQ(w.LblAirCheckResult->text(), QString::fromUtf8("1010 \u00B5s"));
  EXPECT_FALSE(w.LblPleaseWait->isVisibleTo(&w));
  EXPECT_FALSE(w.LblInfo->isVisibleTo(&w)) << "the air check has no box to press Enter in";
  w.TabFixings->setCurrentIndex(1);
  EXPECT_TRUE(w.LblInfo->isVisibleTo(&w));
}

TEST_F(FrmVerifyTest, OKClearsTheFixesAndReturnsToDiagnostics) {
  FrmVerify& w = Shown();
  unit.SetBits(0x41);
  w.BtnOK->click();
  // One write of 0 clears every fix before the window hides and the diagnostics window returns.
  EXPECT_EQ(FixWords(), (std::vector<int>{0}));
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Window<FrmDiagnostics>().isVisible());
}

TEST_F(FrmVerifyTest, OKWithoutAPortWritesNothing) {
  FrmVerify& w = Shown();
  // An address saying the port is not open makes OK skip the clearing write, but the window still
  // closes.
  unit.address = kSlaveErrPortNotOpen;
  w.BtnOK->click();
  EXPECT_TRUE(unit.Writes().empty());
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Window<FrmDiagnostics>().isVisible());
}

TEST_F(FrmVerifyTest, TitleBarCloseDuringAnEntryEndsItsBusyHoldAtOnce) {
  FrmVerify& w = Shown();
  // Kept for the entry's remaining refresh, which paints into the window.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  unit.SetBits(0);
  w.BtnFixLineDensity->click();
  w.TxtLineDensity->setText("1.5");
  std::optional<bool> busyWhileWriting;
  std::optional<bool> busyAfterClose;
  // The hook fires during the write of register 23, closes the window mid-entry and records the
  // busy flag on both sides of the close. The guard stops it running a second time.
  unit.afterWrite = [&](int16_t reg, const QVariant&) {
    if (reg != 23 || busyAfterClose) return;
    busyWhileWriting = gBusy;
    w.close();
    busyAfterClose = gBusy;
  };
  QTest::keyClick(w.TxtLineDensity, Qt::Key_Return);
  EXPECT_EQ(busyWhileWriting, true);
  EXPECT_EQ(busyAfterClose, false) << "the background checks may run again";
  EXPECT_FALSE(gBusy);
}

TEST_F(FrmVerifyTest, TitleBarCloseDuringAnEntryDeletesTheWindowOnlyWhenTheEntryIsDone) {
  FrmVerify& w = Shown();
  // QPointer becomes null when the window is deleted, so the test can see when deletion happens.
  const QPointer<FrmVerify> window(&w);
  unit.SetBits(0);
  w.BtnFixLineDensity->click();
  w.TxtLineDensity->setText("1.5");
  bool closed = false;
  unit.afterWrite = [&](int16_t reg, const QVariant&) {
    if (reg != 23 || closed) return;
    closed = true;
    window->close();
    // The event pass of the next reply wait, which deletes what was closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.isNull()) << "the entry's refresh still paints into it";
  };
  QTest::keyClick(w.TxtLineDensity, Qt::Key_Return);
  ASSERT_TRUE(closed);
  EXPECT_FALSE(gBusy);
  // Once the entry is done, the deferred delete that closing queued can run, and it removes the
  // window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "closed from its title bar, it goes";
  EXPECT_EQ(ExistingWindow<FrmVerify>(), nullptr);
}

TEST_F(FrmVerifyTest, TitleBarCloseClearsTheFixesAndTheBusyFlag) {
  FrmVerify& w = Shown();
  // Unlike OK, closing from the title bar does not bring the diagnostics window back, but it still
  // clears the fixes and the busy flag.
  w.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FixWords(), (std::vector<int>{0}));
  EXPECT_FALSE(gBusy);
  EXPECT_EQ(ExistingWindow<FrmVerify>(), nullptr);
  EXPECT_FALSE(Window<FrmDiagnostics>().isVisible());
}

TEST_F(FrmVerifyTest, DiagnosticsButtonOpensTheWindowAndRefreshesItsPage) {
  // In simulation mode the button first shows a Simulated Board box, and while a Q measurement is
  // active the window does not open.
  gSimulationMode = true;
  gQMeasurementActive = true;
  Window<FrmDiagnostics>().BtnVerify->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.LastMessage().title, "Simulated Board");
  EXPECT_FALSE(WindowVisible<FrmVerify>()) << "not while Q is measured";
  gQMeasurementActive = false;
  Window<FrmDiagnostics>().BtnVerify->click();
  EXPECT_TRUE(WindowVisible<FrmVerify>());
  EXPECT_FALSE(unit.ReadRegisters().empty()) << "the current page's readings";
  // The diagnostics window's own OK also closes this window, and the last fix word written is 0.
  Window<FrmDiagnostics>().BtnOK->click();
  EXPECT_FALSE(WindowVisible<FrmVerify>());
  EXPECT_EQ(FixWords().back(), 0);
}

}  // namespace
