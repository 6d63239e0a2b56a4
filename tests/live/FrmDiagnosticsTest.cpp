/*
 * Drives the Diagnostics and Status Live windows through their widgets. UpdateState lays out each
 * window for the unit set by Unit, and UpdateDiagnosticsLiveDisplay refreshes whichever of the two
 * is the active window from simulated registers. The buttons open other windows only while
 * gQMeasurementActive is false. The live-active globals and the active window are state the
 * refresh reads, so each test sets them before calling it, and the fixture's FakeClock serves the
 * refresh's waits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "base/VbNumber.h"
#include "calibration/FrmVerify.h"
#include "calibration/FrmWorking.h"
#include "live/FrmDiagnostics.h"
#include "live/FrmStatus.h"
#include "live/LivePasses.h"
#include "platform/forms/Shapes.h"
#include "support/FakeClock.h"
#include "tests/live/DiagnosticsFixture.h"
#include "windows/Windows.h"

namespace {

const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

class FrmDiagnosticsTest : public DiagnosticsDbTest {
 protected:
  FrmDiagnostics& Diagnostics() { return Window<FrmDiagnostics>(); }
  // Visibility is judged against the top-level window, so a control reads as shown even while the
  // window itself is hidden.
  static bool Shown(QWidget* w) { return w->isVisibleTo(w->window()); }
  // Showing and activating a window makes it the one the refresh picks to update.
  void Activate(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
  }
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 10};
};

TEST_F(FrmDiagnosticsTest, UpdateStateLaysOutTheUnit) {
  FrmDiagnostics& d = Diagnostics();
  EXPECT_EQ(d.windowTitle(), "Diagnostics");
  Unit(1, 109);
  d.UpdateState();
  EXPECT_EQ(d.Label50->text(), QString::fromUtf8("Transducer TP A (µs):"));
  EXPECT_TRUE(Shown(d.lblTPB));
  EXPECT_TRUE(Shown(d.shpTrappedAB));
  EXPECT_TRUE(Shown(d.lblCalcCycleTime));
  // The offsets 40 and 64 match the layout table in DiagnosticsViewTest.
  EXPECT_EQ(d.FraLive->x(), 40);
  Unit(3, 109);
  d.UpdateState();
  for (QWidget* w : std::initializer_list<QWidget*>{d.fraDoQ, d.BtnWorking, d.BtnVerify, d.shpTrappedA})
    EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
  EXPECT_TRUE(Shown(d.BtnStatus));
  EXPECT_EQ(d.FraLive->x(), 64);
}

TEST_F(FrmDiagnosticsTest, PassRefreshesOnlyTheActiveWindow) {
  Unit(0, 109);
  Simulate();
  SimExact(256, 0x60003);
  SimExact(295, 500);
  FrmDiagnostics& d = Diagnostics();
  d.UpdateState();
  gDiagnosticsLiveActive = true;
  QWidget other;
  other.setWindowTitle("Other");
  Activate(other);
  UpdateDiagnosticsLiveDisplay();
  // With another window active, the refresh leaves the label empty and the lamp white.
  EXPECT_EQ(d.LblTP->text(), "") << "neither diagnostics nor status active, no measurement: nothing changes";
  EXPECT_EQ(d.shpTrappedA->FillColor(), kWhite);

  Activate(d);
  UpdateDiagnosticsLiveDisplay();
  const double tp = NumberTextValue(d.LblTP->text());
  // These bounds allow any scatter factor from 0.99 up to just under 1.02.
  EXPECT_GE(tp, 999.6 * 0.99 - 0.001);
  EXPECT_LT(tp, 999.61 * 1.02);
  // 0x60003 has bits 17 and 18 set, so trap lamps A and B light but AB does not; a cycle time of
  // 500 ms reads 0.5.
  EXPECT_EQ(d.shpTrappedA->FillColor(), kRed);
  EXPECT_EQ(d.shpTrappedB->FillColor(), kRed);
  EXPECT_EQ(d.shpTrappedAB->FillColor(), kWhite);
  EXPECT_EQ(d.lblCalcCycleTime->text(), "0.5");
  EXPECT_EQ(gActivityFrame, 1);
}

TEST_F(FrmDiagnosticsTest, ButtonsOpenNothingDuringAMeasurement) {
  Unit(0, 109);
  Simulate();
  FrmDiagnostics& d = Diagnostics();
  Activate(d);
  // While a measurement runs, no button opens its window; the single message is the notice that
  // Simulate raised.
  gQMeasurementActive = true;
  d.BtnStatus->click();
  d.BtnWorking->click();
  d.BtnVerify->click();
  EXPECT_FALSE(WindowVisible<FrmStatus>());
  EXPECT_FALSE(WindowVisible<FrmWorking>());
  EXPECT_FALSE(WindowVisible<FrmVerify>());
  ASSERT_EQ(dialogs.messages.size(), 1) << "the simulation notice still shows";
  EXPECT_EQ(dialogs.messages[0].title, "Simulated Board");

  gQMeasurementActive = false;
  d.BtnStatus->click();
  EXPECT_TRUE(WindowVisible<FrmStatus>());
  EXPECT_TRUE(gStatusLiveActive);
}

TEST_F(FrmDiagnosticsTest, StatusViewFitsTheUnit) {
  FrmStatus& s = Window<FrmStatus>();
  EXPECT_EQ(s.windowTitle(), "Status Live");
  // The narrow width leaves out exactly the diagnostics frame.
  EXPECT_EQ(s.NarrowWidth(), s.FullWidth() - s.fraDiags->width());
  Unit(-1, 200);  // legacy: no register 296
  s.UpdateState();
  EXPECT_EQ(s.width(), s.NarrowWidth());
  EXPECT_FALSE(Shown(s.fraDiags));
  EXPECT_TRUE(Shown(s.LblFlags[31]));
  EXPECT_EQ(s.LblFlags[24]->text(), "FRAM0 write protect fail");
  // Unit 6 at version 112 shows the diagnostics frame at full width, hides flag 31 and renames
  // flag 24's label.
  Unit(6, 112);
  s.UpdateState();
  EXPECT_EQ(s.width(), s.FullWidth());
  EXPECT_TRUE(Shown(s.fraDiags));
  EXPECT_FALSE(Shown(s.LblFlags[31]));
  EXPECT_EQ(s.LblFlags[24]->text(), "FRAM write protect fail");
}

TEST_F(FrmDiagnosticsTest, StatusRefreshLightsLampsWhileActive) {
  Unit(-1, 200);
  Simulate();
  // 0x80000000 sets only bit 31, so lamp 31 lights, and lamp 0 lights because bit 0 is clear; lamp
  // 4's label is disabled first.
  SimExact(256, static_cast<int32_t>(0x80000000u));
  FrmStatus& s = Window<FrmStatus>();
  s.UpdateState();
  s.LblFlags[4]->setEnabled(false);
  gDiagnosticsLiveActive = gStatusLiveActive = true;
  Activate(s);
  UpdateDiagnosticsLiveDisplay();
  EXPECT_EQ(s.ShpFlag[31]->FillColor(), kRed);
  EXPECT_EQ(s.ShpFlag[0]->FillColor(), kRed) << "not in lock";
  EXPECT_EQ(s.ShpFlag[4]->FillColor(), kWhite);

  // Each refresh waits for the next whole second; the clock moves on.
  SimExact(256, 0x11);
  // 0x11 sets bits 0 and 4: lamp 0 goes out, and lamp 4 stays white even though its bit is set,
  // because its label was disabled.
  UpdateDiagnosticsLiveDisplay();
  EXPECT_EQ(s.ShpFlag[0]->FillColor(), kWhite);
  EXPECT_EQ(s.ShpFlag[31]->FillColor(), kWhite);
  EXPECT_EQ(s.ShpFlag[4]->FillColor(), kWhite) << "no HART board: bit 4 never lights";
}

}  // namespace
