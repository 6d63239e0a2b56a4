/*
 * Checks RefreshVerifyValues, which takes a bit mask of readings and reads each one from the unit
 * into a view. The fixture sets a densitometer type and a known value in every reading register.
 * Each test picks a mask and unit type, then compares the registers read, in order, or the texts
 * shown. The recording view logs each updating notice with the hourglass state and the monotonic
 * time, so the pause of an empty mask can be measured.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Globals.h"
#include "calibration/FakeUnit.h"
#include "calibration/VerifyReadings.h"
#include "device/ConnectedUnit.h"
#include "platform/Cursor.h"
#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

namespace {

using Field = VerifyReadingsView::Field;

// Records what the refresh shows, with the pointer at each step.
class RecordingReadingsView : public VerifyReadingsView {
 public:
  // Samples the hourglass at the moment of the call, showing whether the pointer changed before or
  // after the notice.
  void ShowUpdating(bool updating) override {
    updates.push_back({updating, Cursor::IsHourglass()});
    at.push_back(Clock::MonotonicMs());
  }
  void Show(Field field, const QString& text) override { shown.emplace_back(field, text); }

  QString Text(Field field) const {
    for (const auto& [f, t] : shown)
      if (f == field) return t;
    return QStringLiteral("<none>");
  }

  std::vector<std::pair<bool, bool>> updates;  // (updating, hourglass)
  std::vector<qint64> at;
  std::vector<std::pair<Field, QString>> shown;
};

class VerifyReadingsTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gConnectedUnit().SetUnitType(kUnitTR21Standard);  // a densitometer
    unit.Set(257, 998.21234);
    unit.Set(258, 999.1);
    unit.Set(259, 21.456);
    unit.Set(261, 1234.5678);
    unit.Set(287, 777.5);
    unit.Set(146, 1.013);
    unit.Set(260, 0.1234567);
    unit.Set(289, 45.3);
    unit.Set(290, 53.3);
    unit.Set(291, 12.0);
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 100};
  FakeUnit unit;
  RecordingReadingsView view;
};

// Mask 0 reads nothing, yet still shows the notice with the hourglass, waits at least 2000 ms,
// then clears both.
TEST_F(VerifyReadingsTest, EmptyMaskPausesAndRestoresTheNotice) {
  RefreshVerifyValues(0, view);
  EXPECT_TRUE(unit.log.empty());
  ASSERT_EQ(view.updates.size(), 2);
  EXPECT_EQ(view.updates[0], std::make_pair(true, true));
  EXPECT_FALSE(view.updates[1].first);
  EXPECT_GE(view.at[1] - view.at[0], 2000);
  EXPECT_FALSE(Cursor::IsHourglass());
}

TEST_F(VerifyReadingsTest, LineDensityInBothPlacesThenTemperature) {
  // Mask 5 is bits 1 and 4. Register 257 feeds both line density fields, 998.21234 showing as
  // 998.2123, and 259 turns 21.456 into 21.46.
  RefreshVerifyValues(5, view);
  EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{257, 259}));
  const std::vector<std::pair<Field, QString>> expected = {
      {Field::TxtLineDensity, "998.2123"},
      {Field::LblLineDensityResult, "998.2123"},
      {Field::TxtTemperature, "21.46"},
  };
  EXPECT_EQ(view.shown, expected);
}

TEST_F(VerifyReadingsTest, PageMasksReadInTableOrder) {
  struct Case {
    int32_t mask;
    int32_t unitType;
    bool twoPeriods;  // the unit has time period B (287)
    std::vector<int16_t> reads;
  };
  // Bit 1 reads 257, 2 reads 258, 4 reads 259, 8 reads the time period (287 where the unit has it,
  // otherwise 261), 16 reads 146 and 32 reads 260. Bits 64 and 128 are viscometer readings, so 212
  // = 4+16+64+128 reads only 259 and 146 on type 0 but adds 289, 403 and 291 on type 5.
  const Case cases[] = {
      {29, kUnitTR21MediumQ, true, {257, 287, 259, 146}},
      {29, kUnitTR21Standard, false, {257, 261, 259, 146}},
      {29, kUnitFQ11, false, {257, 261, 259, 146}},
      {29, kUnitLegacy, false, {257, 261, 259, 146}},
      {23, 0, false, {257, 258, 259, 146}},
      {38, 0, false, {258, 259, 260}},
      {320, 0, false, {}},  // viscometer readings only
      {212, 0, false, {259, 146}},
      {212, 5, true, {259, 146, 289, 403, 291}},
  };
  for (const Case& c : cases) {
    gConnectedUnit().SetUnitType(c.unitType);
    unit.supported.clear();
    unit.unsupported.clear();
    (c.twoPeriods ? unit.supported : unit.unsupported).insert(287);
    unit.log.clear();
    RefreshVerifyValues(c.mask, view);
    EXPECT_EQ(unit.ReadRegisters(), c.reads) << c.mask << " on " << c.unitType;
  }
}

TEST_F(VerifyReadingsTest, ASingleTimePeriodUnitShowsItsTimePeriod) {
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  unit.unsupported.insert(287);
  RefreshVerifyValues(8, view);
  // 1234.5678 shows as 1234.568, seven significant digits like the line density.
  EXPECT_EQ(view.Text(Field::TxtTimePeriod), "1234.568");
}

// What the unit computes from a fixed value written just before is read from
// the unit itself: a live window's register pool may still hold the old value.
TEST_F(VerifyReadingsTest, EveryReadingAsksTheUnitPastThePool) {
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  unit.Set(403, 289);
  // The four page masks together cover every reading, so at least eight accesses are checked.
  RefreshVerifyValues(29 | 23 | 38 | 212, view);
  ASSERT_GE(unit.log.size(), 8u);
  for (const FakeUnit::Access& a : unit.log) EXPECT_TRUE(a.pastPool) << "register " << a.reg;
}

TEST_F(VerifyReadingsTest, ViscosityBoxFollowsTheReferredSource) {
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  struct Case {
    std::optional<double> source;
    const char* box;
  };
  // With 290 or 289 in 403, the box shows that register's value. With 0 or 17 it shows 0, and with
  // no 403 it is empty. The result label shows 289's value in every case.
  const Case cases[] = {{290, "53.3"}, {289, "45.3"}, {0, "0"}, {17, "0"}, {std::nullopt, ""}};
  for (const Case& c : cases) {
    if (c.source)
      unit.Set(403, *c.source);
    else
      unit.registers.erase(403);
    view.shown.clear();
    RefreshVerifyValues(64, view);
    EXPECT_EQ(view.Text(Field::LblDynViscosityResult), "45.3");
    EXPECT_EQ(view.Text(Field::TxtDynViscosity), QString::fromLatin1(c.box)) << c.source.value_or(-1);
  }
}

TEST_F(VerifyReadingsTest, FailedReadingShowsEmptyTextNotZero) {
  // Each failed read leaves every field it feeds empty, both line density places included.
  unit.failingReads = {257, 259};
  RefreshVerifyValues(5, view);
  EXPECT_EQ(view.Text(Field::TxtLineDensity), "");
  EXPECT_EQ(view.Text(Field::LblLineDensityResult), "");
  EXPECT_EQ(view.Text(Field::TxtTemperature), "");
}

TEST_F(VerifyReadingsTest, QWithoutAResultShowsEmptyText) {
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  unit.address = kSlaveErrPortNotOpen;
  RefreshVerifyValues(256, view);
  EXPECT_EQ(view.Text(Field::TxtQ), "");
}

TEST_F(VerifyReadingsTest, MeasuredQShowsAsAWholeNumber) {
  gConnectedUnit().SetUnitType(kUnitVS31Lenvara);
  unit.SetBits(0);
  unit.Set(265, 2150.4);
  RefreshVerifyValues(256, view);  // the unit never clears the request: time-out
  EXPECT_EQ(view.Text(Field::TxtQ), "");
  // In simulation the same call shows register 265, with 2150.4 rounded to 2150.
  gSimulationMode = true;
  view.shown.clear();
  RefreshVerifyValues(256, view);
  EXPECT_EQ(view.Text(Field::TxtQ), "2150");
}

TEST_F(VerifyReadingsTest, PauseAcrossMidnightEndsTwoSecondsAfterMidnight) {
  // The clock starts half a second before midnight, where a wait timed by time of day would wrap
  // to zero. The test bounds the monotonic time spent to 2.5 s plus slack and checks that the hour
  // became 0.
  clock.SetTimeOfDay(QTime(23, 59, 59, 500));
  const qint64 before = Clock::MonotonicMs();
  RefreshVerifyValues(0, view);
  EXPECT_LE(Clock::MonotonicMs() - before, 2500 + 300);
  EXPECT_EQ(clock.Now().time().hour(), 0);
}

}  // namespace
