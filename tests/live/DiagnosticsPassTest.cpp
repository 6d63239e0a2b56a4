/*
 * Tests one diagnostics pass and how the diagnostics window applies the record the pass returns.
 * The fixture simulates unit type 6, version 112, with register 256 pinned to 0x60003. The tests
 * show that status lamps are produced only when the status view is both live and in front,
 * readings only when diagnostics is in front, and the activity frame advances only when one of
 * them is produced. A stop request ends every live mode and reports one message.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "live/DiagnosticsPass.h"
#include "live/FrmDiagnostics.h"
#include "support/FakeClock.h"
#include "tests/live/DiagnosticsFixture.h"
#include "windows/Windows.h"

namespace {

class DiagnosticsPassTest : public DiagnosticsDbTest {
 protected:
  void SetUp() override {
    DiagnosticsDbTest::SetUp();
    Unit(6, 112);  // has register 296 as well
    Simulate();
    SimExact(256, 0x60003);
  }
  // The pass also takes a callable, which here always returns 0.0, so its result is the same on
  // every call.
  static DiagnosticsPassRecord Run(bool statusInFront, bool diagnosticsInFront) {
    return RunDiagnosticsPass({.status = statusInFront, .diagnostics = diagnosticsInFront}, [] { return 0.0; });
  }
  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 10};
};

TEST_F(DiagnosticsPassTest, EachPassFillsOnlyThePartOfTheViewItServes) {
  struct Case {
    const char* name;
    bool statusLive, statusInFront, diagnosticsInFront;
    bool lamps, readings;
  };
  // With status live but not in front, or in front but not live, no lamps are produced. Readings
  // need only the diagnostics view in front.
  const Case cases[] = {
      {"nothing in front", true, false, false, false, false},
      {"status in front but not running", false, true, false, false, false},
      {"status in front", true, true, true, true, false},
      {"diagnostics in front", true, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gDiagnosticsLiveActive = true;
    gStatusLiveActive = c.statusLive;
    // Resetting to 0 lets each case check that the pass advanced the frame exactly once or not at
    // all.
    gActivityFrame = 0;
    const DiagnosticsPassRecord r = Run(c.statusInFront, c.diagnosticsInFront);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.statusLamps.has_value(), c.lamps);
    EXPECT_EQ(r.pacedAfterShowing, c.lamps) << "only the status view waits, after its lamps show";
    EXPECT_EQ(r.readings.has_value(), c.readings);
    EXPECT_EQ(r.activityFrame.has_value(), c.readings);
    EXPECT_EQ(gActivityFrame, c.lamps || c.readings ? 1 : 0);
    EXPECT_FALSE(r.qResult);
    EXPECT_FALSE(r.qFinished);
    if (c.lamps) {
      EXPECT_EQ(r.statusLamps->activityFrame, 1);
      EXPECT_EQ(r.statusLamps->status, 0x60003u);
      EXPECT_TRUE(r.statusLamps->pll);
      EXPECT_TRUE(r.statusLamps->pllBits.has_value());
    }
  }
}

TEST_F(DiagnosticsPassTest, StopRequestEndsTheRunAndAsksEveryWindowToHide) {
  // Every live flag is set together with the abort, so the test shows that one pass clears all of
  // them.
  gDiagnosticsLiveActive = gStatusLiveActive = gQMeasurementActive = true;
  gAbortRequested = true;
  const DiagnosticsPassRecord r = Run(true, true);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.statusLamps);
  EXPECT_FALSE(r.readings);
  EXPECT_FALSE(gDiagnosticsLiveActive || gStatusLiveActive || gQMeasurementActive || gAbortRequested);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0].text, "Diagnostics ABORTED.");
}

TEST_F(DiagnosticsPassTest, AMeasurementsEndShowsStoppedOnlyInPlaceOfCalculating) {
  struct Case {
    const char* shown;
    std::optional<QString> result;
    const char* after;
  };
  const Case cases[] = {
      {"Calculating...", std::nullopt, "Stopped"},
      {"Calculating...", QStringLiteral("2345"), "2345"},
      {"1999", std::nullopt, "1999"},
  };
  // A finished measurement with no result changes "Calculating..." to "Stopped", and a result
  // replaces it. Any other text is kept. The live frame title goes from "(Paused)" back to "Live"
  // in every case.
  FrmDiagnostics& d = Window<FrmDiagnostics>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    d.ShowQTexts({.result = QString::fromLatin1(c.shown), .liveFrame = QStringLiteral("(Paused)")});
    d.ApplyPass({.activityFrame = 2, .qResult = c.result, .qFinished = true});
    EXPECT_EQ(d.LblQ->text(), c.after);
    EXPECT_EQ(d.FraLive->title(), "Live");
  }
}

}  // namespace
