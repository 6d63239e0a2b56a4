/*
 * Checks MergedReadBlocks, which joins the register ranges a live view needs into shared reads.
 * Ranges are joined in register order, whatever their given order, and duplicates collapse. They
 * join when at most four unread registers lie between them and none of those is unreadable. A
 * range left on its own yields no block, and a block holds at most 61 registers.
 */
#include <gtest/gtest.h>

#include "live/LiveReadBlocks.h"

TEST(LiveReadBlocksTest, ValuesAFewReadableRegistersApartShareARead) {
  using Ranges = std::vector<RegisterRange>;
  // Register 300 is the only unreadable one, bracketed by the 299 and 301 case.
  const auto readable = [](int16_t reg) { return reg != 300; };
  const struct {
    const char* name;
    Ranges needed;
    Ranges blocks;
  } cases[] = {
      {"one value is read on its own", {{257, 1}}, {}},
      {"two values two apart, in any order", {{259, 1}, {257, 1}}, {{257, 3}}},
      {"four unread registers between", {{250, 1}, {255, 1}}, {{250, 6}}},
      {"five unread registers between", {{250, 1}, {256, 1}}, {}},
      {"an unreadable register between", {{299, 1}, {301, 1}}, {}},
      {"a text of several registers and a value beyond it", {{200, 3}, {205, 1}}, {{200, 6}}},
      {"the same register twice", {{47, 1}, {47, 1}}, {{47, 1}}},
      {"two groups far apart", {{10, 1}, {12, 1}, {100, 1}, {101, 1}}, {{10, 3}, {100, 2}}},
      {"no more than one reply carries",
       {{0, 1}, {4, 1}, {8, 1}, {12, 1}, {16, 1}, {20, 1}, {24, 1}, {28, 1}, {32, 1}, {36, 1}, {40, 1},
        {44, 1}, {48, 1}, {52, 1}, {56, 1}, {60, 1}, {64, 1}},
       {{0, 61}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparison needs RegisterRange equality; an empty vector means nothing is shared.
    EXPECT_EQ(MergedReadBlocks(c.needed, readable), c.blocks);
  }
}
