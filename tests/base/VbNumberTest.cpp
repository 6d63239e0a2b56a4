/*
 * Pins down the numeric conversions: reading a number from the front of a text, hex and octal
 * literals, round-half-to-even, whole-number conversions and checked arithmetic that report
 * overflow as nullopt, variant to double with the locale's decimal separator, and the whole-text
 * number check. Each table pairs an input with its expected result and streams the input on
 * failure, so a failing case names itself.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <cmath>
#include <limits>

#include "base/VbNumber.h"
#include "platform/Profile.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

namespace {
class VbNumberTest : public IsolatedTest {};
}  // namespace

TEST_F(VbNumberTest, NumberTextValueReadsTheLeadingNumber) {
  // Whitespace anywhere is skipped ("1 2" reads 12). Reading stops at the first character that
  // cannot continue the number ("1.2.3" reads 1.2, "12kg" reads 12). A dangling exponent is
  // dropped ("1E+" reads 1), and a value too large for a double reads 0 ("1e400").
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},           {"abc", 0},          {"12", 12},         {"1 2", 12},
      {"\t1\n2", 12},    {"-3.5", -3.5},      {"+3.5", 3.5},      {".5", 0.5},
      {"-.5", -0.5},     {"1.", 1},           {".", 0},           {"-", 0},
      {"1.2.3", 1.2},    {"1E3", 1000},       {"1e-2", 0.01},     {"2E+2x", 200},
      {"1E", 1},         {"1E+", 1},          {"12kg", 12},       {"1,5", 1},
      {"--5", 0},        {"- 5", -5},         {"1e400", 0},       {"5\r", 5},
      {"-0", 0},         {"007", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberTextValue(c.text), c.value) << c.text;
}

TEST_F(VbNumberTest, NumberTextValueDoesNotFollowTheLocale) {
  // Even with the decimal setting changed to a comma, the reader takes only "." as the decimal
  // point, so "1,5" stops at the comma and reads 1.
  Profile::WriteWinIni("intl", "sDecimal", ",");
  EXPECT_DOUBLE_EQ(NumberTextValue("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(NumberTextValue("1,5"), 1.0);
}

TEST_F(VbNumberTest, NumberTextValueReadsHexAndOctal) {
  // Four hex digits or fewer read as a 16-bit signed value, so &HFFFF is -1 and &H8000 is -32768,
  // while a trailing & gives 65535. Longer literals read as 32 bits (&H12345 is 74565, &HFFFFFFFF
  // is -1), and leading zeros do not count toward the width. The nine significant digits of
  // &H123456789 read 0. Octal follows the same widths: &O177777 is -1, and &O777777 exceeds 16
  // bits and stays 262143.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"&HFF", 255},           {"&hff", 255},            {"&HFFFF", -1},
      {"&H8000", -32768},      {"&H7FFF", 32767},        {"&HFFFF&", 65535},
      {"&H0000FFFF", 65535},   {"&HFFFFFFFF", -1},       {"&HFFFFFFFF&", -1},
      {"&H80000000", -2147483648.0}, {"&H12345", 74565}, {"&H", 0},
      {"&HG", 0},              {"&H1G", 1},              {"&H 1 F", 31},
      {"&H123456789", 0},      {"&O17", 15},             {"&o177777", -1},
      {"&O177777&", 65535},    {"&O777777", 262143},     {"&O8", 0},
      {"&", 0},                {"&X1", 0},               {"&H00000000FF", 255},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberTextValue(c.text), c.value) << c.text;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and 1e15 + 0.5 gives 1e15 because 1e15
// is even. NaN passes through.
TEST_F(VbNumberTest, RoundHalfEven) {
  const struct {
    double in;
    double out;
  } cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},  {-1.5, -2},
               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {7, 7},     {1e15 + 0.5, 1e15}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundHalfEven(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));
}

TEST_F(VbNumberTest, WholeNumberConversionsDetectOverflow) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ToInt16(32767.4), 32767);
  // 32767.5 rounds half-even to 32768, one past the Int16 range, so there is no value.
  EXPECT_EQ(ToInt16(32767.5), std::nullopt);
  EXPECT_EQ(ToInt16(-32768.5), -32768);  // half to even stays in range
  EXPECT_EQ(ToInt16(-32769), std::nullopt);
  EXPECT_EQ(ToInt16(2.5), 2);
  EXPECT_EQ(ToInt32(2147483647.0), 2147483647);
  EXPECT_EQ(ToInt32(2147483647.5), std::nullopt);
  EXPECT_EQ(ToInt32(-2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(ToInt32(3.5), 4);
  EXPECT_EQ(ToByte(255.4), 255);
  // -0.5 rounds to 0 and fits a byte, while -0.6 rounds to -1 and does not.
  EXPECT_EQ(ToByte(-0.5), 0);
  EXPECT_EQ(ToByte(-0.6), std::nullopt);
  for (double bad : {inf, -inf, std::nan("")}) {
    EXPECT_EQ(ToInt16(bad), std::nullopt);
    EXPECT_EQ(ToInt32(bad), std::nullopt);
    EXPECT_EQ(ToByte(bad), std::nullopt);
  }
}

TEST_F(VbNumberTest, CheckedArithmetic) {
  EXPECT_EQ(CheckedAdd<int16_t>(32766, 1), 32767);
  EXPECT_EQ(CheckedAdd<int16_t>(32767, 1), std::nullopt);
  EXPECT_EQ(CheckedSubtract<int32_t>(std::numeric_limits<int32_t>::min(), 1), std::nullopt);
  // 65536 times 32768 is 2^31, one past the int32 maximum; one less in the second factor fits.
  EXPECT_EQ(CheckedMultiply<int32_t>(65536, 32768), std::nullopt);
  EXPECT_EQ(CheckedMultiply<int32_t>(65536, 32767), 65536 * 32767);
}

TEST_F(VbNumberTest, ToDoubleGuardsEmptyValues) {
  // With a comma as the decimal separator, text converts only when it parses with that separator.
  // Blanks around the number are allowed, but blank or empty text is no number. true converts to
  // -1 and a date is refused.
  Profile::WriteWinIni("intl", "sDecimal", ",");
  EXPECT_EQ(ToDouble(QVariant()), std::nullopt);
  EXPECT_EQ(ToDouble(QVariant(QString())), std::nullopt);
  EXPECT_EQ(ToDouble(QVariant(QString("  "))), std::nullopt);
  EXPECT_EQ(ToDouble(QVariant(QString("1.5"))), std::nullopt);
  EXPECT_EQ(ToDouble(QVariant(QString("1,5"))), 1.5);
  EXPECT_EQ(ToDouble(QVariant(QString(" -2 "))), -2.0);
  EXPECT_EQ(ToDouble(QVariant(7)), 7.0);
  EXPECT_EQ(ToDouble(QVariant(2.25f)), 2.25);
  EXPECT_EQ(ToDouble(QVariant(true)), -1.0);
  EXPECT_EQ(ToDouble(QVariant(QDate(2000, 1, 1))), std::nullopt);
}

TEST_F(VbNumberTest, IsNumberText) {
  // Each text is checked twice, with "." and with "," as the separator. The whole text must be one
  // number: spaces at the ends are allowed, but a tab ("1\t"), a hex prefix or a dangling exponent
  // ("1E") fails. Digits alone pass with either separator.
  const struct {
    const char* text;
    bool dot;
    bool comma;
  } cases[] = {
      {"12", true, true},      {"1.5", true, false},    {"1,5", false, true},  {"", false, false},
      {" -1.5E+3 ", true, false}, {".5", true, false},  {"1.", true, false},   {".", false, false},
      {"1E", false, false},    {"1e5", true, true},     {"1 5", false, false}, {"+", false, false},
      {"1.2.3", false, false}, {"&H10", false, false},  {"1\t", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumberText(c.text, u'.'), c.dot) << c.text;
    EXPECT_EQ(IsNumberText(c.text, u','), c.comma) << c.text;
  }
}
