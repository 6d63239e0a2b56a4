/*
 * Drives the verification window's fix buttons and value entries against a fake unit, with a view
 * that discards whatever it is shown. Each test starts on a viscometer type with fix bits 0x0D. It
 * calls ClickFix, EnterValue, EnterPressure, Activate or ClearAllFixes, then checks the registers
 * read or written, the dialogs raised and that gBusy ends false. Table cases run in a loop, so
 * each pass first clears the log and the dialog list.
 */
#include <gtest/gtest.h>

#include "base/Globals.h"
#include "calibration/FakeUnit.h"
#include "calibration/Verification.h"
#include "calibration/VerifyReadings.h"
#include "device/ConnectedUnit.h"
#include "platform/Profile.h"
#include "support/FakeClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

using Verification::Entry;
using Verification::Fix;

// Accepts every refresh call and shows nothing, for tests that check only the unit's traffic.
class NoView : public VerifyReadingsView {
 public:
  void ShowUpdating(bool) override {}
  void Show(Field, const QString&) override {}
};

class VerificationTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
    // 0x0D has 0x01, 0x04 and 0x08 set, so a click can be seen to set a clear bit or clear a set
    // one while the rest stay.
    unit.SetBits(0x0D);
  }
  // Drops register 22 from the write log, so the tables list only the value registers, in write
  // order.
  std::vector<int16_t> WritesExcept22() const {
    std::vector<int16_t> out;
    for (int16_t r : unit.WrittenRegisters())
      if (r != 22) out.push_back(r);
    return out;
  }

  FakeClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0)), 250};
  ScriptedDialogs dialogs;
  FakeUnit unit;
  NoView view;
};

TEST_F(VerificationTest, FixClickChangesOneBitAndKeepsTheRest) {
  // Setting 0x10 on 0x0D gives 0x1D; clearing 0x01 from 0x1D then gives 0x1C.
  EXPECT_TRUE(Verification::ClickFix(Fix::TimePeriod, true));
  EXPECT_EQ(unit.Bits(), 0x1D);
  EXPECT_TRUE(Verification::ClickFix(Fix::LineDensity, false));
  EXPECT_EQ(unit.Bits(), 0x1C);
  EXPECT_EQ(unit.addressQueries, 2) << "the address is asked at every click";
}

TEST_F(VerificationTest, ViscosityFixWorksOnTheBitThatRegister403Names) {
  struct Case {
    double source;
    int16_t bit;
  };
  // 403 holding 290 selects bit 0x80, while 289 and 0 both select 0x40. For 290 the test starts at
  // 0x40, the tick must restore 0xC0, and the untick must clear the same bit again.
  for (const Case c : {Case{290, 0x80}, Case{289, 0x40}, Case{0, 0x40}}) {
    unit.Set(403, c.source);
    unit.SetBits(0xC0 & ~c.bit);
    Verification::ClickFix(Fix::Viscosity, true);
    EXPECT_EQ(unit.Bits(), 0xC0) << c.source;
    Verification::ClickFix(Fix::Viscosity, false);
    EXPECT_EQ(unit.Bits(), 0xC0 & ~c.bit) << c.source;
  }
}

TEST_F(VerificationTest, FixClickWithUnreadableWordWritesNothing) {
  // With register 22 unreadable the current bits are unknown, so the click fails instead of
  // writing a guessed word.
  unit.failingReads.insert(22);
  EXPECT_FALSE(Verification::ClickFix(Fix::LineDensity, true));
  EXPECT_TRUE(unit.Writes().empty());
}

TEST_F(VerificationTest, EntryWritesTheFixedValueAndInSimulationTheLiveOne) {
  struct Case {
    Fix fix;
    int index;
    int32_t unitType;
    bool simulation;
    std::vector<int16_t> writes;
  };
  // Each fixed value has its own register: 23, 24, 25, 384, and 385 or 139 for the time period
  // depending on unit type. Only in simulation is the live register written too, and for unit type
  // 5 that means both 261 and 287.
  const Case cases[] = {
      {Fix::LineDensity, 0, 0, false, {23}},     {Fix::LineDensity, 0, 0, true, {23, 257}},
      {Fix::BaseDensity, 0, 0, true, {24, 258}}, {Fix::Temperature, 3, 5, true, {25, 259}},
      {Fix::Q, 0, 5, true, {384, 265}},          {Fix::TimePeriod, 0, 5, true, {261, 385, 287}},
      {Fix::TimePeriod, 0, 0, true, {261, 139}}, {Fix::TimePeriod, 0, 5, false, {385}},
      {Fix::TimePeriod, 0, 0, false, {139}},
  };
  for (const Case& c : cases) {
    gConnectedUnit().SetUnitType(c.unitType);
    gSimulationMode = c.simulation;
    unit.log.clear();
    EXPECT_EQ(Verification::EnterValue(c.fix, c.index, "1.5", true, view), Entry::Written);
    EXPECT_EQ(WritesExcept22(), c.writes) << static_cast<int>(c.fix) << " sim " << c.simulation;
    EXPECT_FLOAT_EQ(unit.Writes().front().value.toFloat(), 1.5F);
    EXPECT_FALSE(gBusy);
  }
}

TEST_F(VerificationTest, ViscosityEntryWritesTheRegisterThat403Names) {
  // 403 names the live register written after the fixed one: 290 pairs with 388, and 289 with 387.
  gSimulationMode = true;
  unit.Set(403, 290);
  Verification::EnterValue(Fix::Viscosity, 0, "2", true, view);
  EXPECT_EQ(WritesExcept22(), (std::vector<int16_t>{388, 290}));
  unit.log.clear();
  unit.Set(403, 289);
  Verification::EnterValue(Fix::Viscosity, 0, "2", true, view);
  EXPECT_EQ(WritesExcept22(), (std::vector<int16_t>{387, 289}));
}

TEST_F(VerificationTest, PressureEntryNeedsNoFixAndRefreshesItsPage) {
  for (int index : {0, 1}) {
    unit.log.clear();
    // No tick is needed, and the two indexes differ only in which density is read back after 146
    // is written.
    EXPECT_EQ(Verification::EnterPressure(index, "1.2", view), Entry::Written);
    EXPECT_EQ(unit.WrittenRegisters(), (std::vector<int16_t>{146}));
    // Masks 17 and 18: the page's density, then the pressure.
    EXPECT_EQ(unit.ReadRegisters(), (std::vector<int16_t>{static_cast<int16_t>(index == 0 ? 257 : 258), 146}));
  }
}

TEST_F(VerificationTest, EntriesThatWriteNothing) {
  struct Case {
    const char* text;
    bool ticked;
    Entry outcome;
    int boxes;
  };
  // Unticked or empty text is ignored without a box. Text that fails to parse with the current
  // decimal symbol, or that uses an exponent, gets one format box. None of these cases touch the
  // unit.
  const Case cases[] = {
      {"1.5", false, Entry::Ignored, 0},    {"", true, Entry::Ignored, 0},
      {"1,5", true, Entry::FormatError, 1},                                         // "." is the decimal symbol
      {"abc", true, Entry::FormatError, 1}, {"1E40", true, Entry::FormatError, 1},  // the boxes take no exponent
  };
  for (const Case& c : cases) {
    unit.log.clear();
    dialogs.messages.clear();
    EXPECT_EQ(Verification::EnterValue(Fix::LineDensity, 0, c.text, c.ticked, view), c.outcome) << c.text;
    EXPECT_TRUE(unit.log.empty()) << c.text;
    ASSERT_EQ(dialogs.messages.size(), c.boxes) << c.text;
    if (c.boxes) {
      EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
      EXPECT_EQ(dialogs.LastMessage().text, "Value must be a float.");
    }
    EXPECT_FALSE(gBusy);
  }
}

// A number the register cannot hold is named with the range, never cut to
// fit or written as something else.
TEST_F(VerificationTest, ANumberBeyondTheRegisterIsRefusedWithTheRange) {
  // The texts are 1 followed by 40 zeros, a negative number of 400 digits, and 1E-51 written out.
  // The first two exceed the single-precision maximum and the last falls below the smallest size
  // the message allows.
  for (const QString& text : {QStringLiteral("1") + QString(40, u'0'), QStringLiteral("-") + QString(400, u'9'),
                              QStringLiteral("0.") + QString(50, u'0') + QStringLiteral("1")}) {
    SCOPED_TRACE(text.left(20).toStdString());
    unit.log.clear();
    dialogs.messages.clear();
    EXPECT_EQ(Verification::EnterValue(Fix::LineDensity, 0, text, true, view), Entry::FormatError);
    EXPECT_TRUE(unit.Writes().empty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.LastMessage().title, "Format Error");
    EXPECT_EQ(dialogs.LastMessage().text, "Value must be 0 or lie between 1.2E-38 and 3.4E+38 in size.");
  }
}

TEST_F(VerificationTest, CommaDecimalSymbolReadsCommaNumbers) {
  // A comma decimal symbol in the profile makes "1,5", which the default refuses, parse as 1.5.
  Profile::WriteWinIni("intl", "sDecimal", ",");
  EXPECT_EQ(Verification::EnterValue(Fix::LineDensity, 0, "1,5", true, view), Entry::Written);
  EXPECT_FLOAT_EQ(unit.Writes().front().value.toFloat(), 1.5F);
}

TEST_F(VerificationTest, ActivationKeepsTheLastGoodWordWhenTheReadFails) {
  int16_t last = 0;
  unit.SetBits(0x41);
  unit.Set(403, 290);
  // last is passed by reference and keeps the fix word from the last good read; 403 holding 290
  // reports the kinematic source.
  Verification::Activation a = Verification::Activate(last);
  EXPECT_EQ(a.fixBits, 0x41);
  EXPECT_EQ(a.source, Verification::ViscositySource::Kinematic);
  // With 22 and 403 unreadable, the fix bits fall back to last's 0x41 and the source reads as
  // switched off.
  unit.failingReads = {22, 403};
  a = Verification::Activate(last);
  EXPECT_EQ(a.fixBits, 0x41);
  EXPECT_EQ(a.source, Verification::ViscositySource::SwitchedOff);
  EXPECT_FALSE(gAbortRequested);
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  EXPECT_EQ(Verification::Activate(last).source, std::nullopt) << "403 is read on a viscometer only";
}

TEST_F(VerificationTest, ClosingClearsEveryFixOnlyWithASlaveAddress) {
  // With a valid address every bit is cleared to 0; with the port-not-open address nothing is
  // written.
  Verification::ClearAllFixes();
  EXPECT_EQ(unit.Bits(), 0);
  unit.log.clear();
  unit.address = kSlaveErrPortNotOpen;
  Verification::ClearAllFixes();
  EXPECT_TRUE(unit.Writes().empty());
}

}  // namespace
