/*
 * Tests CDatabase's in-memory register map without reading any file. Each test gets a freshly
 * initialised database, fills records through AddLocation and AddOption, and checks the lookups. A
 * register's option list is kept apart from its record, so it survives a later AddLocation for the
 * same register. Availability and read-only answers depend on the unit type set through
 * gConnectedUnit(), so tests set that type before asking.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "support/TestEnvironment.h"

namespace {
class DatabaseModelTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    db = std::make_unique<CDatabase>();
    db->Init();
  }
  // Stores a record with comms type 1, display type 7, units 255, no protection, writable,
  // simulation base 1.5 and variance "0". The default availability 255 sets every unit-type bit.
  void Add(int16_t reg, const QString& text, uint8_t avail = 255) {
    db->AddLocation(reg, text, avail, 1, 7, 255, 0, false, false, QVariant(1.5), QVariant("0"));
  }
  std::unique_ptr<CDatabase> db;
};
}  // namespace

TEST_F(DatabaseModelTest, InitLeavesEveryRegisterOnNoUnit) {
  // After Init every register has availability 0, the value the shipped-file tests read as no
  // record.
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) ASSERT_EQ(db->Location(r)->Availability, 0) << r;
  EXPECT_FALSE(db->IsSimulationMode());
  EXPECT_TRUE(db->AOUT2PWMsValid());
}

// The second AddLocation replaces the whole record. The omitted software issue falls back to 0
// rather than keeping 105, and Value is reset to a 16-bit zero, while the option added in between
// survives.
TEST_F(DatabaseModelTest, AddLocationStoresEveryFieldAndReplacesEarlierRecord) {
  db->AddLocation(3, "first", 1, 0, 0, 0, 0, false, false, QVariant(1.0), QVariant("0"), QVariant(105));
  db->AddOption(3, 91, "g/cc", 255);
  db->AddLocation(3, "Line density units", 142, 1, 7, 255, 1, true, true, QVariant::fromValue<int32_t>(92),
                  QVariant("0.5"));
  const RegisterLocation* loc = db->Location(3);
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(loc->Description, "Line density units");
  EXPECT_EQ(loc->Availability, 142);
  EXPECT_EQ(loc->CommsType, kCommsInt);
  EXPECT_EQ(loc->DisplayType, kDisplayOption);
  EXPECT_EQ(loc->UnitsType, 255);
  EXPECT_EQ(loc->RegProtection, 1);
  EXPECT_TRUE(loc->AlwaysReadOnly);
  EXPECT_TRUE(loc->DynamicReadOnly);
  EXPECT_EQ(loc->Value, QVariant::fromValue<int16_t>(0));
  EXPECT_EQ(loc->SimBaseValue, QVariant::fromValue<int32_t>(92));
  EXPECT_EQ(loc->SimVariance.toString(), "0.5");
  EXPECT_EQ(loc->RequiredSWIssue, 0);  // omitted: any version
  EXPECT_EQ(db->OptionList(3)->Count, 1);  // options untouched by the second line
}

// Negative registers and 512 lie outside the map, so both adders ignore them and lookups give
// nullptr. The second loop checks that no write wrapped onto an in-range slot.
TEST_F(DatabaseModelTest, RegistersOutsideTheMapStoreNothing) {
  for (int16_t reg : {int16_t(-1), int16_t(512), int16_t(-32768)}) {
    Add(reg, "x");
    db->AddOption(reg, 1, "on", 255);
    EXPECT_EQ(db->Location(reg), nullptr);
    EXPECT_EQ(db->OptionList(reg), nullptr);
  }
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
    ASSERT_TRUE(db->Location(r)->Description.isEmpty());
    ASSERT_EQ(db->OptionList(r)->Count, 0);
  }
}

// Capacity starts at 16 and doubles to 32 on the 17th option; Options is sized to Capacity while
// Count tracks the used entries.
TEST_F(DatabaseModelTest, SeventeenthOptionGrowsListTo32InFileOrder) {
  for (int i = 0; i < 17; ++i) {
    db->AddOption(7, i * 10, QString("opt %1").arg(i), 255);
    EXPECT_EQ(db->OptionList(7)->Capacity, i < 16 ? 16 : 32);
  }
  const RegisterOptionList* list = db->OptionList(7);
  EXPECT_EQ(list->Count, 17);
  EXPECT_EQ(list->Options.size(), 32u);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(db->Option(7, i)->Value, i * 10);
    EXPECT_EQ(db->Option(7, i)->Description, QString("opt %1").arg(i));
  }
}

// AddOption keeps duplicate values. OptionIndexFromValue returns the last matching index, 2 here,
// and -1 when nothing matches.
TEST_F(DatabaseModelTest, DuplicateOptionValuesAreKeptAndLookupFindsTheLast) {
  db->AddOption(9, 5, "five", 255);
  db->AddOption(9, 6, "six", 255);
  db->AddOption(9, 5, "five again", 2);
  EXPECT_EQ(db->OptionList(9)->Count, 3);
  EXPECT_EQ(db->OptionIndexFromValue(9, 5), 2);
  EXPECT_EQ(db->OptionIndexFromValue(9, 7), -1);
}

// Each known type owns one bit from 1 to 128, while unknown types such as 7 and kUnitNone fall on
// 64 with Quellmont. An option with availability 64 is therefore supported under no unit and under
// Quellmont, but not under TR21 standard, whose bit is 2.
TEST_F(DatabaseModelTest, AvailabilityBitFollowsUnitType) {
  const std::pair<int32_t, uint8_t> cases[] = {
      {kUnitLegacy, 1},       {kUnitTR21Standard, 2},  {kUnitTR21MediumQ, 4},   {kUnitTR21MediumHighQ, 8},
      {kUnitVS31Dynamic, 16}, {kUnitVS31Lenvara, 32},  {kUnitVS31Quellmont, 64}, {kUnitNone, 64},
      {7, 64},  // a type this program does not know
      {kUnitFQ11, 128}};
  for (auto [unit, bit] : cases) EXPECT_EQ(AvailabilityBitOfUnitType(unit), bit) << unit;
  // Type 5 and "no unit" share bit 64, so an option for type 5 applies with no unit.
  db->AddOption(10, 0, "Quellmont only", 64);
  gConnectedUnit().SetUnitType(kUnitNone);
  EXPECT_TRUE(db->IsSupportedOptionIndex(10, 0));
  gConnectedUnit().SetUnitType(kUnitVS31Quellmont);
  EXPECT_TRUE(db->IsSupportedOptionIndex(10, 0));
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  EXPECT_FALSE(db->IsSupportedOptionIndex(10, 0));
}

// Registers outside the map give neutral answers: empty description, text display, integer comms,
// units 255, read-only and no option.
TEST_F(DatabaseModelTest, OutOfRangeLookupsAreNeutral) {
  Add(5, "Temperature units");
  db->AddOption(5, 32, "C", 255);
  for (int16_t reg : {int16_t(-1), int16_t(512), int16_t(600)}) {
    EXPECT_EQ(db->GetRegisterDescription(reg), "");
    EXPECT_EQ(db->GetDisplayType(reg), kDisplayText);
    EXPECT_EQ(db->GetCommsType(reg), kCommsInt);
    EXPECT_EQ(db->GetUnitsType(reg), 255);
    EXPECT_TRUE(db->IsReadOnlyRegister(reg));
    EXPECT_FALSE(db->IsSupportedOptionIndex(reg, 0));
    EXPECT_EQ(db->OptionIndexFromValue(reg, 32), -1);
    EXPECT_EQ(db->Option(reg, 0), nullptr);
  }
  // Index 15 lies inside the capacity of 16 but past Count 1, so Count, not Capacity, bounds the
  // lookups.
  for (int16_t index : {int16_t(-1), int16_t(1), int16_t(15), int16_t(999)}) {
    EXPECT_FALSE(db->IsSupportedOptionIndex(5, index)) << index;
    EXPECT_EQ(db->Option(5, index), nullptr) << index;
  }
  EXPECT_FALSE(db->IsSupportedOptionIndex(6, 0));  // no list at all
}

// AlwaysReadOnly holds under any unit. The DynamicReadOnly register reads writable under TR21
// standard and read-only under the VS31 dynamic type.
TEST_F(DatabaseModelTest, ReadOnlyRules) {
  db->AddLocation(20, "always", 255, 0, 0, 255, 0, true, false, QVariant(), QVariant("0"));
  db->AddLocation(21, "dynamic", 255, 0, 0, 255, 0, false, true, QVariant(), QVariant("0"));
  gConnectedUnit().SetUnitType(kUnitTR21Standard);
  EXPECT_TRUE(db->IsReadOnlyRegister(20));
  EXPECT_FALSE(db->IsReadOnlyRegister(21));
  gConnectedUnit().SetUnitType(kUnitVS31Dynamic);
  EXPECT_TRUE(db->IsReadOnlyRegister(21));
}

// Comms types 2, 3, 4 and 6 take that many registers per value; 0, 1, 5 and 255 take one.
TEST_F(DatabaseModelTest, RegistersPerValueByCommsType) {
  const std::pair<uint8_t, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {6, 6}, {255, 1}};
  for (auto [ct, n] : cases) EXPECT_EQ(CDatabase::RegistersPerValue(ct), n) << int(ct);
}
