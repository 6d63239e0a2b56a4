/*
 * Checks the status-bit table: which register 256 lamps a status value lights, which PLL lamps
 * light, and which rows and captions each unit family shows. The Lit helper walks every row from
 * StatusBitRows and collects the bits whose lamp StatusLampOn turns on, so each expectation is a
 * sorted list of bit numbers.
 */
#include <gtest/gtest.h>

#include "live/StatusBitTable.h"

namespace {

const StatusBitRow& Row(int bit) {
  for (const StatusBitRow& r : StatusBitRows())
    if (r.bit == bit) return r;
  // A bit with no row throws, so a mistyped bit in a case fails loudly instead of testing some
  // other row.
  throw std::out_of_range("no row");
}

// The lamps of register 256 lit by a status value, every caption enabled
// except the listed bits.
std::vector<int> Lit(std::optional<uint32_t> status, std::vector<int> disabled = {}) {
  std::vector<int> lit;
  for (const StatusBitRow& r : StatusBitRows()) {
    const bool enabled = std::find(disabled.begin(), disabled.end(), r.bit) == disabled.end();
    if (StatusLampOn(r.bit, status, enabled)) lit.push_back(r.bit);
  }
  std::sort(lit.begin(), lit.end());
  return lit;
}

TEST(StatusBitTableTest, LampsLitByStatusValues) {
  // Bit 0's lamp is inverted: it lights when the lock bit is clear, and an unread status counts as
  // clear.
  EXPECT_EQ(Lit(0), std::vector<int>{0}) << "only the lost-lock lamp";
  EXPECT_EQ(Lit(1), std::vector<int>{});
  EXPECT_EQ(Lit(std::nullopt), std::vector<int>{0}) << "an unread status counts as no bit set";
  EXPECT_EQ(Lit(0x80000001u), std::vector<int>{31});
  EXPECT_EQ(Lit(0x60001u), std::vector<int>{}) << "the trap bits have no lamp here";
  // 0x13 sets bits 0, 1 and 4. Bit 0 set puts the lost-lock lamp out, leaving 1 and 4.
  EXPECT_EQ(Lit(0x13u), (std::vector<int>{1, 4}));
  EXPECT_EQ(Lit(0x13u, {4}), std::vector<int>{1}) << "no HART board: bit 4 never lights";
  // With every bit set, the lamps lit are every row except inverted bit 0 and disabled bit 4.
  EXPECT_EQ(Lit(0xFFFFFFFFu, {4}).size(), StatusBitRows().size() - 2);
}

TEST(StatusBitTableTest, PllLamps) {
  std::vector<int> lit;
  for (const PllBitRow& r : PllBitRows())
    if (PllLampOn(r.bit, 0x300u, true)) lit.push_back(r.bit);
  // 0x300 sets bits 8 and 9. An unread value or a disabled caption lights nothing.
  EXPECT_EQ(lit, (std::vector<int>{8, 9}));
  EXPECT_FALSE(PllLampOn(8, std::nullopt, true));
  EXPECT_FALSE(PllLampOn(8, 0x100u, false));
  EXPECT_FALSE(PllLampOn(0, 0u, true)) << "no inverted lamp here";
}

TEST(StatusBitTableTest, CaptionsAndRowsByUnitFamily) {
  struct Case {
    int bit;
    bool veltrix;
    bool secondOutput;
    bool shown;
    const char* caption;
  };
  // For Veltrix units, the FRAM captions drop the 0/1 numbering and rows 25 and 31 are hidden. Row
  // 20 shows only on Veltrix. Row 3 needs Veltrix with a second output, and row 4 stays hidden
  // even then.
  const Case cases[] = {
      {24, true, false, true, "FRAM write protect fail"},   {24, false, false, true, "FRAM0 write protect fail"},
      {26, true, false, true, "FRAM read/write error"},     {28, true, false, true, "FRAM checksum fail"},
      {30, true, false, true, "FRAM ACK/data error"},       {30, false, false, true, "FRAM0 ACK/data error"},
      {31, true, false, false, "FRAM1 ACK/data error"},     {31, false, false, true, "FRAM1 ACK/data error"},
      {25, true, false, false, "FRAM1 write protect fail"}, {20, true, false, true, "Initialisation in progress"},
      {20, false, false, false, "Initialisation in progress"},
      {3, true, true, true, "4-20mA output 2 in alarm"},    {3, false, false, false, "4-20mA output 2 in alarm"},
      {4, true, true, false, "4-20mA output 3 in alarm"},   {12, false, false, true, "HART active"},
      {0, true, false, true, "Phase locked loop - lost lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bit " << c.bit << (c.veltrix ? " Veltrix" : ""));
    EXPECT_EQ(StatusBitVisible(Row(c.bit), c.veltrix, c.secondOutput), c.shown);
    EXPECT_EQ(StatusBitCaption(Row(c.bit), c.veltrix), c.caption);
  }
}

}  // namespace
