// The health-check window: its rows by unit, OK as ABORT, and a whole run
// in simulation.
#include "live/FrmHealthCheck.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "base/Codes.h"
#include "base/Globals.h"
#include "live/DiagnosticsFixture.h"
#include "registertools/HealthCheckDumpWindow.h"
#include "live/HealthCheckFakes.h"
#include "registertools/FrmDumpLoad.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "windows/Windows.h"

namespace {

class FrmHealthCheckTest : public DiagnosticsDbTest {
 protected:
  // Clears the abort flag and destroys every window before the base teardown, so neither carries
  // over into the next test.
  void TearDown() override {
    gAbortRequested = false;
    Windows::DestroyAll();
    DiagnosticsDbTest::TearDown();
  }
};

TEST_F(FrmHealthCheckTest, RowsFollowTheUnit) {
  FrmHealthCheck& w = Window<FrmHealthCheck>();
  struct Case {
    int32_t unitType;
    int16_t version;
  };
  // The legend reads Time period B exactly when register 286 is supported, and the Q and air-check
  // rows are hidden only for the VS31 dynamic unit.
  for (const Case c : {Case{kUnitLegacy, 108}, Case{kUnitTR21MediumQ, 112}, Case{kUnitVS31Dynamic, 112}}) {
    SCOPED_TRACE(c.unitType);
    Unit(c.unitType, c.version);
    w.UpdateState();
    const bool periodA = gDatabase().IsSupportedRegister(286);
    EXPECT_EQ(w.LblTimePeriodA->isHidden(), !periodA);
    EXPECT_EQ(w.LblTimePeriodLegend->text(), periodA ? "Time period B:" : "Time period:");
    EXPECT_EQ(w.LblQ->isHidden(), c.unitType == kUnitVS31Dynamic);
    EXPECT_EQ(w.LblAirCheck->isHidden(), c.unitType == kUnitVS31Dynamic);
  }
}

TEST_F(FrmHealthCheckTest, OkStopsARunOrHides) {
  FrmHealthCheck& w = Window<FrmHealthCheck>();
  w.show();
  w.SetOkCaption("ABORT");
  // With ABORT as the caption, a click requests an abort and keeps the window; with OK, a click
  // clears the request and hides the window.
  w.BtnOK->click();
  EXPECT_TRUE(gAbortRequested);
  EXPECT_TRUE(w.isVisible());
  w.SetOkCaption("OK");
  w.BtnOK->click();
  EXPECT_FALSE(gAbortRequested);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(FrmHealthCheckTest, DumpWindowOffersAbortOnlyWhileADumpRuns) {
  Unit(kUnitTR21Standard, 112);
  FrmDumpLoad& window = Window<FrmDumpLoad>();
  window.SetDumping(true);
  // A dump begun and ended before Prepare does not count as the health check's dump.
  window.SetDumping(false);  // a dump made before the health check
  HealthCheckDumpWindow dump;
  // Prepare shows the dump window with an OK button and Load disabled; DumpEnded turns true only
  // after a dump starts and then stops.
  dump.Prepare();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.BtnOK->text(), "OK");
  EXPECT_FALSE(window.BtnLoad->isEnabled());
  EXPECT_FALSE(dump.DumpEnded());
  window.SetDumping(true);
  EXPECT_EQ(window.BtnOK->text(), "ABORT");
  EXPECT_FALSE(dump.DumpEnded());
  window.SetDumping(false);
  EXPECT_TRUE(dump.DumpEnded());
  EXPECT_FALSE(gAbortRequested);

  // Put away with its OK before any dump: the run stops.
  HealthCheckDumpWindow unused;
  unused.Prepare();
  // Clicking OK before any dump has run requests an abort, and Release enables Load again.
  window.BtnOK->click();
  EXPECT_FALSE(unused.DumpEnded());
  EXPECT_TRUE(gAbortRequested);
  unused.Release();
  EXPECT_TRUE(window.BtnLoad->isEnabled());
}

TEST_F(FrmHealthCheckTest, RunInSimulationKeepsItsResults) {
  FakeClock clock;
  // The real wait is capped at 1 ms so the run's timed waits pass quickly, and the message box is
  // answered No.
  clock.SetRealWaitCap(1);
  Unit(kUnitTR21MediumQ, 112);
  Simulate();
  FrmHealthCheck& w = Window<FrmHealthCheck>();
  w.UpdateState();
  w.show();
  dialogs.AnswerMessage(Msg::No);
  PerformHealthCheck();
  EXPECT_EQ(dialogs.LastMessage().text, "Health check complete.");
  // The results stay on the window after the run, and the button returns to OK with an empty
  // status.
  EXPECT_EQ(w.LblAirDensity->text(), "1.23");
  EXPECT_FALSE(w.LblTPstab->text().isEmpty());
  EXPECT_FALSE(w.LblTempStab->text().isEmpty());
  EXPECT_EQ(w.BtnOK->text(), "OK");
  EXPECT_EQ(w.PnlStatus->text(), "");
}

TEST_F(FrmHealthCheckTest, ClosedDuringARunStopsItAndIsKept) {
  FakeClock clock;
  clock.SetRealWaitCap(1);
  Unit(kUnitTR21Standard, 112);
  FrmHealthCheck& w = Window<FrmHealthCheck>();
  w.show();
  FakeDump dump;
  int reads = 0;
  // The device closes the window on its third read; register 256 reads 1 and every other register
  // reads 12.5.
  const HealthCheck::Device device{[&](int16_t reg) {
                                     if (++reads == 3) w.close();
                                     return reg == 256 ? QVariant(1) : QVariant(12.5f);
                                   },
                                   [] { return 0.0f; }};
  HealthCheck::PerformHealthCheck(w, dump, device, [](const QString&) { return true; });
  // Closing the window during the run stops the run but keeps the window, together with the
  // readings taken so far.
  ASSERT_NE(ExistingWindow<FrmHealthCheck>(), nullptr);
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(w.LblTimePeriod->text(), "12.5");
  EXPECT_EQ(dialogs.LastMessage().text, "Health check aborted.");
}

}  // namespace
