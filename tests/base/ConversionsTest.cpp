/*
 * Tests the number, text and byte conversions. The decimal symbol comes from the profile key that
 * SetDecimal writes, and each test starts with that key missing. Number reading, range checks and
 * formatting by code all follow that symbol, so those cases set it first. The remaining cases
 * cover backslash-separated list fields, packed ASCII, hex text, three-byte ddmmyy dates and
 * big-endian byte strings, which do not depend on the profile.
 */
#include <gtest/gtest.h>

#include <QVariant>
#include <cmath>
#include <limits>
#include <optional>

#include "base/Conversions.h"
#include "platform/Profile.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

namespace {
class ConversionsTest : public IsolatedTest {
 protected:
  // Writes the intl section's sDecimal key, which GetDecimalSymbol reads; the tests switch it
  // between '.' and ','.
  void SetDecimal(const QString& symbol) { Profile::WriteWinIni("intl", "sDecimal", symbol); }
};

// Builds a string whose characters carry the given codes, so packed byte strings can be written as
// numbers.
QString bytes(std::initializer_list<int> codes) {
  QString s;
  for (int c : codes) s += QChar(c);
  return s;
}
}  // namespace

TEST_F(ConversionsTest, DecimalSymbolComesFromWinIni) {
  EXPECT_EQ(GetDecimalSymbol(), u'.');  // key missing
  const struct {
    QString value;
    QChar symbol;
  } cases[] = {{"", u'.'}, {";", u'.'}, {" ", u'.'}, {",", u','}, {",xyz", u','}, {".", u'.'}, {"a,", u'.'}};
  for (const auto& c : cases) {
    SetDecimal(c.value);
    EXPECT_EQ(GetDecimalSymbol(), c.symbol) << c.value.toStdString();
  }
}

TEST_F(ConversionsTest, SwapDecimalSeparators) {
  SetDecimal(",");
  // With ',' as the symbol, dots and commas trade places, so a '.'-style number becomes the local
  // form.
  EXPECT_EQ(SwapDecimalSeparators("1,234.5"), "1.234,5");
  SetDecimal(".");
  EXPECT_EQ(SwapDecimalSeparators("1,234.5"), "1z234.5");
}

TEST_F(ConversionsTest, IsLocalNumeric) {
  const struct {
    QString text;
    bool dot;
    bool comma;
  } cases[] = {
      {"12", true, true},        {"1.5", true, false},       {"1,5", false, true},
      {"", false, false},        {" -1.5E+3 ", true, false}, {"1,234.5", false, false},
      {"1.234,5", false, false}, {"abc", false, false},      {"+7", true, true},
      {"1E", false, false},
  };
  // Each text is judged under both symbols. Plain digits and a signed integer pass both, a text
  // using the other symbol or both symbols fails, surrounding blanks with a sign and exponent
  // pass, and "1E" with no exponent digits fails.
  for (const auto& c : cases) {
    SetDecimal(".");
    EXPECT_EQ(IsLocalNumeric(c.text), c.dot) << c.text.toStdString();
    SetDecimal(",");
    EXPECT_EQ(IsLocalNumeric(c.text), c.comma) << c.text.toStdString();
  }
}

// A number beyond a double, or one too small for a single-precision register,
// is never read as 0; 0 itself is a number of every register.
TEST_F(ConversionsTest, LocalNumberValueAndTheSingleRange) {
  const std::optional<double> none;
  const struct {
    QString text;
    std::optional<double> value;
    bool fits;
  } cases[] = {
      {"0", 0.0, true},
      {"0E-400", 0.0, true},
      {"-0,0", 0.0, true},
      {"1,5", 1.5, true},
      {"-2,5E+03", -2500.0, true},
      {"3,4028235E+38", 3.4028235E+38, true},
      {"1,2E-38", 1.2E-38, true},
      {"1,1E-38", 1.1E-38, false},
      {"1E-50", 1E-50, false},
      {"7E-46", 7E-46, false},
      {"1E39", 1E39, false},
      {"1E400", none, false},
      {"-1E400", none, false},
      {"1E-400", none, false},
      {QString(400, u'9'), none, false},
      {QString(900000, u'7'), none, false},
      {"1.5", none, false},
      {"", none, false},
      {"abc", none, false},
  };
  // All these cases read with ',' only, so "1.5" is not a number.
  SetDecimal(",");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString());
    const std::optional<double> value = LocalNumberValue(c.text);
    EXPECT_EQ(value, c.value);
    // FitsSingleRange accepts 0 or a magnitude from 1.2E-38 to 3.4028235E+38. 1.1E-38 is a valid
    // double just below that range, so it is read but does not fit; "1E-400" underflows a double
    // and is not read at all, while "0E-400" is an exact 0.
    EXPECT_EQ(value && FitsSingleRange(*value), c.fits);
  }
  // The sign of a zero is part of what the register receives.
  for (const char* negativeZero : {"-0", "-0,0", "-0E-400"}) EXPECT_TRUE(std::signbit(*LocalNumberValue(negativeZero)));
  EXPECT_FALSE(std::signbit(*LocalNumberValue("0")));
  // What a register holds at all, subnormal sizes included; a load takes back what a dump shows.
  for (double held : {0.0, -0.0, 1.401298E-45, 7.1E-46, -1.1E-38, 3.4028235E+38})
    EXPECT_TRUE(HeldBySingle(held)) << held;
  // HeldBySingle also takes subnormal sizes. Under IEEE rounding, 7.1E-46 lies above half the
  // smallest subnormal (about 1.4E-45) and rounds to it, while 7E-46 lies below that half and
  // would become 0. 1E39 overflows, and NaN is never held.
  for (double lost : {7E-46, 1E-50, 1E39, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(HeldBySingle(lost)) << lost;
  SetDecimal(".");
  // With '.' as the symbol, a lower-case exponent letter is read, and a comma is no longer a
  // separator.
  EXPECT_EQ(LocalNumberValue("-1.5e2"), -150.0);
  EXPECT_EQ(LocalNumberValue("1,5"), std::nullopt);
  // The message names the value first and states the same bounds that FitsSingleRange uses.
  EXPECT_EQ(OutOfRangeMessage("K0"), "K0 must be 0 or lie between 1.2E-38 and 3.4E+38 in size.");
}

TEST_F(ConversionsTest, FormatNumberByCode) {
  const struct {
    double value;
    int16_t code;
    QString text;
  } cases[] = {
      {12.0, 3, "12"},
      {12.3456, 3, "12.346"},
      {0.5, 3, "0.5"},
      {1234.5678, 13, "1.235E+03"},
      {1234.5678, 3, "1234.568"},
      {1234.0001, 13, "1234"},
      {0.0004, 3, "0"},
      {2.5, 23, "+2.500E+00"},
      {-2.5, 23, "-2.500E+00"},
      {0.0, 22, "+0.00E+00"},
      {12345.0, 20, "+1.E+04"},
      {2.5, 0, "2"},  // halves to even
      {3.7, 0, "4"},
      {1234.5678, 10, "1235"},
      {-0.4, 10, "0"},
      {12.30, 13, "12.3"},
      {-12.3456, 2, "-12.35"},
      {-0.0004, 13, "0"},        // whole after rounding
      {-0.0004, 14, "-4.E-04"},  // -1 < value < 0 with a small magnitude: E notation
      {0.0004, 14, "0.0004"},    // a positive value below 1 stays fixed
      {0.00046, 13, "0"},
      {-0.5, 13, "-0.5"},
      {-1234.5678, 13, "-1.235E+03"},
      {1234.5, 11, "1.2E+03"},
      {99999.9, 11, "1.E+05"},
      {-7.0, 5, "-7"},
      {1e20, 3, "100000000000000000000"},
      {5.25, -3, "5"},  // a negative code counts as 0
  };
  // The last digit of the code sets the decimal places. Codes 0 to 9 give fixed text with trailing
  // zeros dropped and halves rounded to even. Codes in the twenties always give signed E notation
  // with exactly that many mantissa decimals. Codes in the tens choose by value: 1234.5678 goes to
  // E notation, while 12.3 and 1234.0001, which is whole after rounding, stay fixed.
  for (const auto& c : cases)
    EXPECT_EQ(FormatNumberByCode(c.value, c.code), c.text) << c.value << " code " << c.code;
}

TEST_F(ConversionsTest, FormatNumberByCodeUsesTheLocalesSymbol) {
  SetDecimal(",");
  // Only the separator changes; a whole value such as 12 carries no separator at all.
  EXPECT_EQ(FormatNumberByCode(12.3456, 3), "12,346");
  EXPECT_EQ(FormatNumberByCode(0.5, 3), "0,5");
  EXPECT_EQ(FormatNumberByCode(1234.5678, 13), "1,235E+03");
  EXPECT_EQ(FormatNumberByCode(2.5, 21), "+2,5E+00");
  EXPECT_EQ(FormatNumberByCode(12.0, 3), "12");
}

TEST_F(ConversionsTest, FormatNumberByCodeOfAnEmptyValueIsEmptyInEveryCode) {
  // A register that could not be read is never shown as 0.
  for (int16_t code : {0, 4, 16, 19, 20, 24}) {
    // A null QVariant and a null string both count as empty, in fixed, general and E codes alike.
    EXPECT_EQ(FormatNumberByCode(QVariant(), code), "") << code;
    EXPECT_EQ(FormatNumberByCode(QVariant(QString()), code), "") << code;
  }
}

TEST_F(ConversionsTest, FormatNumberByCodeOfNonNumbersIsEmpty) {
  EXPECT_EQ(FormatNumberByCode(QVariant(QString("abc")), 3), "");
  EXPECT_EQ(FormatNumberByCode(std::numeric_limits<double>::quiet_NaN(), 3), "");
  EXPECT_EQ(FormatNumberByCode(std::numeric_limits<double>::infinity(), 23), "");
  // Integer variants and numeric text are read as numbers; other text, NaN and infinity give empty
  // text.
  EXPECT_EQ(FormatNumberByCode(QVariant(42), 3), "42");
  EXPECT_EQ(FormatNumberByCode(QVariant(QString("1.25")), 1), "1.2");  // an exact half rounds to even
}

TEST_F(ConversionsTest, GetListField) {
  // NoListField is one NUL character, as checked below, so an index past the last field can be
  // told apart from an empty field.
  const QString none = NoListField();
  const struct {
    QString list;
    int16_t index;
    QString field;
  } cases[] = {
      {"a\\b\\c", 0, "a"},  {"a\\b\\c", 2, "c"},   {"a\\b\\c", 3, none}, {"a\\b\\", 2, ""},
      {"", 0, ""},          {"", 1, none},         {"a\\b", -1, ""},     {"\\\\", 1, ""},
      {"1\\One\\2\\Two", 3, "Two"},
  };
  // Fields are split on backslashes and counted from 0. A trailing backslash adds one more empty
  // field, so "a\b\" has a field at index 2 but none at index 3.
  for (const auto& c : cases)
    EXPECT_EQ(GetListField(c.list, c.index), c.field) << c.list.toStdString() << " " << c.index;
  EXPECT_EQ(none.size(), 1);
  EXPECT_EQ(none[0].unicode(), 0);
}

TEST_F(ConversionsTest, PackAndUnpackASCII) {
  // Letters are packed in upper case, and four characters take three bytes, so "abcd" unpacks as
  // "ABCD" and the round trip is not exact for lower-case input.
  EXPECT_EQ(PackASCII("abcd"), bytes({4, 32, 196}));
  EXPECT_EQ(UnpackASCII(bytes({4, 32, 196})), "ABCD");
  EXPECT_EQ(PackASCII("ab"), bytes({1, 2}));
  EXPECT_EQ(PackASCII("~{}"), bytes({32, 32, 32}));  // outside " " to "_": blanks
  EXPECT_EQ(PackASCII(bytes({0xE9, 9})), bytes({32, 32}));
  EXPECT_EQ(PackASCII(""), "");

  const QString ten = "HELLO_WO1?";
  const QString packed = PackASCII(ten);
  EXPECT_EQ(packed.size(), 8);
  EXPECT_EQ(UnpackASCII(packed), "HELLO_WO   ");

  const QString original = "arg";
  // PackASCII must leave its argument untouched.
  PackASCII(original);
  EXPECT_EQ(original, "arg");
}

TEST_F(ConversionsTest, UnpackASCIILengths) {
  const struct {
    QString packed;
    QString text;
  } cases[] = {
      {bytes({4, 32, 196, 7}), "ABCD "},
      {bytes({7}), " "},
      {bytes({7, 8}), "   "},
      {"", ""},
      {bytes({128, 8, 0}), " @ @"},  // codes 32, 0, 32, 0
  };
  // The character count follows the byte count: one byte gives one character, two give three,
  // three give four and four give five.
  for (const auto& c : cases) EXPECT_EQ(UnpackASCII(c.packed), c.text);
}

TEST_F(ConversionsTest, HexByteValue) {
  const struct {
    QString text;
    int16_t value;
  } cases[] = {{"FF", 255}, {"ff", -1}, {"100", -1}, {"", 0}, {"0A", 10}, {"7", 7}, {"G", -1}, {" 1", -1}};
  // Only upper-case hex digits are accepted, and at most two; anything else gives -1, and empty
  // text gives 0.
  for (const auto& c : cases) EXPECT_EQ(HexByteValue(c.text), c.value) << c.text.toStdString();
}

TEST_F(ConversionsTest, HexTextToDecimalText) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"0000FFFF", "65535"}, {"FFFFFFFF", "-1"},   {"80000000", "-2147483648"}, {"00000000", "0"},
      {"12G4", "INVALID"},   {"ffff", "65535"},    {"", "0"},                   {"10000", "65536"},
      {"0123456789", "INVALID"}, {"000000000001", "1"}, {"1 2", "INVALID"},
  };
  // The argument is rewritten in place with the same text that is returned. The digits are read as
  // a 32-bit two's-complement value, so "FFFFFFFF" is -1. Leading zeros may run past eight digits,
  // but a value needing more than 32 bits, a blank or a non-hex letter gives INVALID.
  for (const auto& c : cases) {
    QString text = c.in;
    EXPECT_EQ(HexTextToDecimalText(text), c.out) << c.in.toStdString();
    EXPECT_EQ(text, c.out);
  }
}

TEST_F(ConversionsTest, ThreeByteDates) {
  // Each pair of a ddmmyy number goes into one byte, from high to low: 311299 becomes 31, 12 and
  // 99, so 31*65536 + 12*256 + 99.
  EXPECT_EQ(ThreeBytesToDecimal(31 * 65536 + 12 * 256 + 99), 311299);
  EXPECT_EQ(ThreeBytesToDecimal(static_cast<int32_t>(0xFF010203)), 10203);  // top byte ignored
  EXPECT_EQ(DecimalToThreeBytes(311299), 31 * 65536 + 12 * 256 + 99);
  EXPECT_EQ(DecimalToThreeBytes(10203), 0x010203);
  for (int32_t ddmmyy : {10100, 311299, 150607})
    EXPECT_EQ(ThreeBytesToDecimal(DecimalToThreeBytes(ddmmyy)), ddmmyy);
}

TEST_F(ConversionsTest, ByteOrderConversions) {
  QString text;
  // The long is written most significant byte first, one character per byte.
  LongToByteString(0x12345678, text);
  EXPECT_EQ(text, bytes({0x12, 0x34, 0x56, 0x78}));
  LongToByteString(-1, text);
  EXPECT_EQ(text, bytes({255, 255, 255, 255}));

  int32_t value = 0;
  ByteStringToLong(bytes({0x12, 0x34, 0x56, 0x78}), value);
  EXPECT_EQ(value, 0x12345678);
  // Bytes beyond the fourth are ignored, a shorter string is read as a smaller number, and an
  // empty one gives 0.
  ByteStringToLong(bytes({0xFF, 0xFF, 0xFF, 0xFE, 0x99}), value);
  EXPECT_EQ(value, -2);
  ByteStringToLong(bytes({0x01, 0x02}), value);
  EXPECT_EQ(value, 0x0102);
  ByteStringToLong("", value);
  EXPECT_EQ(value, 0);

  const struct {
    int32_t in;
    int32_t out;
  } reversals[] = {{0x12345678, 0x78563412}, {0x000000FF, static_cast<int32_t>(0xFF000000)},
                   {static_cast<int32_t>(0xFF000000), 0xFF}, {0, 0}, {-1, -1}};
  // ReverseByteOrder swaps the four bytes in place, so a value whose bytes are all equal, such as
  // 0 or -1, is unchanged.
  for (const auto& c : reversals) {
    value = c.in;
    ReverseByteOrder(value);
    EXPECT_EQ(value, c.out) << c.in;
  }
}
