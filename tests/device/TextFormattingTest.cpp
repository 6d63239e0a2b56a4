/*
 * Tests how the text manager turns register values into display text and reads text back, for each
 * display type. The fixture adds fifteen database locations, one per display type plus variants,
 * with options some of which belong only to Fork units. It also fixes the locale and the decimal
 * symbol and sets the connected unit to kUnitTR21Standard. Each test runs a table of cases through
 * FormatValue, InterpretValue or IsValidDataFormat for a register and a format code. Some tests
 * change the decimal symbol or unit type partway through; SetUp sets both again before the next
 * test.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "platform/Profile.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

// Registers of every display type, the user's locale fixed to day/month/year
// dates and "." as the decimal symbol.
class TextFormattingTest : public IsolatedTest {
 protected:
  // The locale is saved before it is replaced so TearDown can put it back. Init runs before the
  // locations are added, and again in TearDown, so each test starts from the same database.
  void SetUp() override {
    IsolatedTest::SetUp();
    savedLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    SetDecimal(".");
    db().Init();
    // Add takes the comms byte before the display type; the trailing comments name the display
    // type. The test tables pick a type only by register number, so renumbering here changes every
    // table below.
    Add(1, 1, 0);   // float
    Add(2, 0, 1);   // decimal integer
    Add(3, 0, 2);   // hexadecimal
    Add(4, 3, 3);   // text
    Add(5, 2, 4);   // packed text over 2 registers
    Add(6, 0, 5);   // date, decimal packing
    Add(7, 0, 6);   // date, byte packing
    Add(8, 0, 7);   // option
    db().AddOption(8, 1, "one", kAllUnits);
    db().AddOption(8, 2, "two", kAllUnits);
    db().AddOption(8, 9, "nine", UnitBit::Fork);
    Add(9, 0, 8);  // bit mask
    db().AddOption(9, 1, "A", kAllUnits);
    db().AddOption(9, 2, "B", kAllUnits);
    db().AddOption(9, 4, "C", kAllUnits);
    // D (8) is Fork-only, so with five set only A and C are listed; BitMasksListTheirSetOptions
    // expects D once the unit type becomes kUnitFQ11.
    db().AddOption(9, 8, "D", UnitBit::Fork);
    Add(10, 0, 9);  // a display type without a form of its own
    // Packed text takes its length from the comms byte: InterpretValue pads registers 5, 11, 12
    // and 13 to 10, 16, 32 and 1 characters in InterpretValueByDisplayType.
    Add(11, 3, 4);  // packed text over 3, 6 and 1 registers
    Add(12, 6, 4);
    Add(13, 1, 4);
    Add(14, 0, 8);  // bit mask without options
    // Register 15 is available only to Fork units, so IsValidDataFormat rejects it under the unit
    // type set next.
    Add(15, 0, 1, UnitBit::Fork);
    // Option lists and register availability are judged against this unit type, so it is set after
    // the locations exist.
    gConnectedUnit().SetUnitType(kUnitTR21Standard);
  }
  void TearDown() override {
    QLocale::setDefault(savedLocale_);
    db().Init();
    IsolatedTest::TearDown();
  }
  static CDatabase& db() { return gDatabase(); }
  static const CTextManager& tm() { return gTextManager(); }
  // The decimal symbol is written to the profile's intl section rather than to QLocale; the tests
  // that switch it to "," show the formatter following this entry.
  static void SetDecimal(const QString& symbol) { Profile::WriteWinIni("intl", "sDecimal", symbol); }
  static void Add(int16_t reg, uint8_t comms, uint8_t display, uint8_t avail = kAllUnits) {
    db().AddLocation(reg, QString("Register %1").arg(reg), avail, comms, display, 255, 0, false, false, QVariant(0),
                     "0");
  }

 private:
  QLocale savedLocale_;
};

// The format is passed to FormatValue unchanged: "3F" asks for 3 decimals, "6E" for exponent form,
// "" for the plain form. "F" with no number and "-1F" both give 0 decimals.
struct FormatCase {
  int16_t reg;
  QVariant value;
  const char* format;
  QString expected;
};

// Joins the lines of a bit mask's multi-line text in the expected strings.
const QString CRLF = "\r\n";

}  // namespace

// A null QVariant gives empty text for each of registers 1 to 14 under each format code tried, and
// from FormatFloat directly.
TEST_F(TextFormattingTest, NullFormatsAsEmptyTextForEveryDisplayType) {
  for (int16_t reg = 1; reg <= 14; ++reg)
    for (const char* format : {"", "2F", "6E", "TO"}) EXPECT_EQ(tm().FormatValue(reg, QVariant(), format), "") << reg;
  EXPECT_EQ(CTextManager::FormatFloat(QVariant(), "2F"), "");
}

// Values pass through single precision: 12.34567 under "12F" prints the float's decimals, not the
// double's. Fixed form drops the leading zero (0.5 under "1F" gives ".5") and a sign on a value
// that rounds to zero.
TEST_F(TextFormattingTest, FloatsByFormatCode) {
  const FormatCase cases[] = {
      {1, 12.34567, "3F", "12.346"},
      {1, 2, "2F", "2.0"},
      {1, 3, "1F", "3.0"},
      {1, 0.5, "1F", ".5"},
      {1, 0, "1F", ".0"},
      {1, -0.5, "1F", "-.5"},
      {1, -0.04, "1F", ".0"},  // no sign on a zero
      {1, -2.25, "1F", "-2.3"},  // halves away from zero
      {1, 0.125, "2F", ".13"},
      {1, 99.96, "1F", "100.0"},
      {1, 1.5, "5F", "1.5"},
      {1, 12.34567, "12F", "12.345669746399"},  // the single-precision value, all its decimals
      {1, -1234.5, "0F", "-1235"},
      {1, 0.4, "0F", ""},  // "#" shows no digit for 0
      {1, 2.5, "-1F", "3"},
      {1, 2.5, "F", "3"},  // no number: 0 decimals
      {1, 1.0 / 3.0, "99F", ".3333333432674407958984375"},  // the exact single-precision value
      {1, 1234.5678, "6E", "1.234568E+3"},
      {1, 0.00012, "1E", "1.2E-4"},
      {1, -98765.4, "2E", "-9.88E+4"},
      {1, 9.99996, "4E", "1.0E+1"},  // rounding carries into the exponent
      {1, 5, "3E", "5.0E+0"},
      {1, 0, "1E", ".0E+0"},
      {1, 1e30, "1E", "1.0E+30"},
      {1, 12.5, "", "12.5"},
      {1, QVariant(998.2f), "", "998.2"},
      {1, QVariant(1.0f / 3.0f), "", "0.33333334"},  // 0.3333333 reads back one unit lower
      {1, QVariant(12345678.0f), "", "1.2345678E+07"},
      {1, QVariant(12345680.0f), "", "1.234568E+07"},
      {1, QVariant(0.0001f), "", "0.0001"},
      {1, QVariant(0.00001f), "", "1E-05"},
      {1, QVariant(-1.5e-9f), "", "-1.5E-09"},
      {1, QVariant(100.0f), "", "100"},
      {1, 998.4999999403954, "", "998.499999940395"},
      {1, 1e15, "", "1E+15"},
      {1, 123456789012345.0, "", "123456789012345"},
      {1, QVariant::fromValue<int32_t>(-7), "", "-7"},
      {1, QVariant::fromValue<int32_t>(-7), "2F", "-7.0"},
      {1, "not a number", "2F", "not a number"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(tm().FormatValue(c.reg, c.value, c.format), c.expected)
        << c.value.toString().toStdString() << " " << c.format;
}

// A float's plain text carries the fewest digits, 7 to 9, that read back to
// the same single-precision value.
TEST_F(TextFormattingTest, FloatTextsReadBackBitForBit) {
  // Each image is a float's bit pattern, paired with the exact text its plain form must give.
  const struct {
    uint32_t image;
    const char* text;
  } cases[] = {
      {0x3C2737AD, "0.010206145"},  // 7 digits read back as 3C2737B2
      {0x3C2737B2, "0.01020615"},
      {0x412DBABB, "10.8580885"},  // 9 digits
      {0xC2CE6F44, "-103.217316"},
      {0x47E1A38B, "115527.086"},
      {0x3DF7B5A2, "0.120951906"},
      {0x00000001, "1.401298E-45"},  // the smallest subnormal
      {0x80000000, "-0"},
      {0x7F7FFFFF, "3.4028235E+38"},
  };
  for (const auto& c : cases) {
    float value = 0;
    // memcpy turns the 32 bits into a float without breaking aliasing rules.
    std::memcpy(&value, &c.image, sizeof value);
    EXPECT_EQ(tm().FormatValue(1, QVariant(value), ""), c.text) << std::hex << c.image;
  }

  // Every text reads back (as the register load reads it) to its image, in
  // either decimal symbol.
  std::mt19937 random(36);
  // The fixed seed makes the 20000 images the same on every run, and the same images are checked
  // under each decimal symbol.
  for (const char* symbol : {".", ","}) {
    SetDecimal(symbol);
    for (int i = 0; i < 20000; ++i) {
      const uint32_t image = random();
      float value = 0;
      std::memcpy(&value, &image, sizeof value);
      // NaN and infinities are skipped; only finite values are checked.
      if (!std::isfinite(value)) continue;
      const QString text = tm().FormatValue(1, QVariant(value), "");
      const std::optional<double> back = ToDouble(tm().InterpretValue(1, text));
      ASSERT_TRUE(back.has_value()) << text.toStdString();
      // The double read back is narrowed to float before comparing, since the text only has to
      // pick out the single-precision value.
      const auto readBack = static_cast<float>(*back);
      uint32_t backImage = 0;
      std::memcpy(&backImage, &readBack, sizeof backImage);
      // Bit patterns are compared rather than values, so -0 reading back as +0 would fail.
      ASSERT_EQ(backImage, image) << text.toStdString();
    }
  }
}

// Both fixed and plain forms use the profile's symbol; the exponent form keeps its "E".
TEST_F(TextFormattingTest, FloatsUseTheLocaleDecimalSymbol) {
  SetDecimal(",");
  EXPECT_EQ(tm().FormatValue(1, 12.34567, "3F"), "12,346");
  EXPECT_EQ(tm().FormatValue(1, 0.5, "1F"), ",5");
  EXPECT_EQ(tm().FormatValue(1, 1234.5678, "6E"), "1,234568E+3");
  EXPECT_EQ(tm().FormatValue(1, QVariant(0.5f), ""), "0,5");
  EXPECT_EQ(tm().FormatValue(1, QVariant(12345678.0f), ""), "1,2345678E+07");
}

TEST_F(TextFormattingTest, IntegersHexadecimalTextsAndOptions) {
  const FormatCase cases[] = {
      {2, 42, "", "42"},
      {2, -7, "2F", "-7"},
      {2, 2.5, "", "2"},  // halves to the even neighbour
      {2, 3.5, "", "4"},
      {2, QVariant::fromValue<int32_t>(INT32_MIN), "", "-2147483648"},
      {3, 255, "", "&H000000FF"},
      {3, 0, "", "&H00000000"},
      {3, -1, "", "&HFFFFFFFF"},
      {3, 4294967295.0, "", "&HFFFFFFFF"},
      {3, 65535, "TO", "&H0000FFFF"},
      {4, "  abc  ", "", "  abc  "},
      {4, 5, "", "5"},
      {5, PackASCII("HELLO WORLD!"), "", "HELLO WORLD!"},
      {8, 1, "", "1 (one)"},
      {8, 1, "2F", "1 (one)"},
      {8, 2, "TO", "two"},
      {8, 9, "", "9 (" "???" ")"},  // an option of another unit
      {8, 9, "TO", "???"},
      {8, 5, "", "5 ()"},  // no option has the value
      {8, 2.0, "", "2 (two)"},
      {10, "xyz", "", "xyz"},
      {600, "abc", "2F", "abc"},  // out of range: shown as text
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(tm().FormatValue(c.reg, c.value, c.format), c.expected)
        << c.reg << " " << c.value.toString().toStdString() << " " << c.format;
}

// For five (bits 1 and 4) the plain form lists A and C on separate CRLF lines. "2F" puts them on
// one line separated by three spaces and drops the "&H" prefix, and "TO" joins the letters after
// the hex value.
TEST_F(TextFormattingTest, BitMasksListTheirSetOptions) {
  const FormatCase cases[] = {
      {9, 5, "", "&H00000005 (see list)" + CRLF + "!      A" + CRLF + "!      C"},
      {9, 5, "2F", "00000005 (see list)   !      A   !      C"},
      {9, 5, "TO", "&H00000005 AC"},
      {9, 5, "12F", "&H00000005 (see list)" + CRLF + "!      A" + CRLF + "!      C"},
      {9, 8, "", "&H00000008 (see list)"},  // D is not an option of this unit
      {9, 0, "", "&H00000000 (see list)"},
      {9, 0, "TO", "&H00000000 "},
      {9, 0, "2F", "00000000 (see list)"},
      {9, -1, "2F", "FFFFFFFF (see list)   !      A   !      B   !      C"},
      {14, 7, "", "&H00000007 (see list)"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(tm().FormatValue(c.reg, c.value, c.format), c.expected) << c.value.toInt() << " " << c.format;
  // Switching unit type inside the test makes option D applicable, so eight now lists it.
  gConnectedUnit().SetUnitType(kUnitFQ11);
  EXPECT_EQ(tm().FormatValue(9, 8, "TO"), "&H00000008 D");
}

// Register 6 packs a date as decimal ddmmyy (311299 is 31/12/1999); register 7 packs day*65536 +
// month*256 + year. Out-of-range days and months roll over rather than fail.
TEST_F(TextFormattingTest, DatesRollOverAndReadBack) {
  const FormatCase cases[] = {
      {6, 311299, "", "31/12/1999"},
      {6, 10100, "", "01/01/2000"},
      {6, 11399, "", "01/01/2000"},  // month 13: January of the next year
      {6, 299, "", "31/01/1999"},    // day 0: the last day of the month before
      {7, 31 * 65536 + 12 * 256 + 99, "", "31/12/1999"},
      {7, 0x7F000000 + 1 * 65536 + 2 * 256 + 29, "", "01/02/2029"},  // the top byte is ignored
  };
  for (const FormatCase& c : cases) EXPECT_EQ(tm().FormatValue(c.reg, c.value, c.format), c.expected) << c.reg;
  EXPECT_EQ(tm().InterpretValue(6, "31/12/1999"), QVariant::fromValue<int32_t>(311299));
  EXPECT_EQ(tm().InterpretValue(7, "31/12/1999"), QVariant::fromValue<int32_t>(31 * 65536 + 12 * 256 + 99));
  // Each decimal-packed value must survive a format and interpret round trip unchanged.
  for (int32_t v : {311299, 10100, 150630}) EXPECT_EQ(tm().InterpretValue(6, tm().FormatValue(6, v, "")), QVariant(v));
  EXPECT_FALSE(tm().InterpretValue(6, "not a date").isValid());
}

// A date never set (0) is shown as "0" in either packing, and "0" reads back
// as 0: never a calendar date that would set one.
TEST_F(TextFormattingTest, ADateRegisterHoldingZeroShowsZero) {
  // Both date packings are checked, since each stores 0 for a date never set.
  for (int16_t reg : {6, 7}) {
    SCOPED_TRACE(reg);
    EXPECT_EQ(tm().FormatValue(reg, QVariant::fromValue<int32_t>(0), ""), "0");
    EXPECT_EQ(tm().InterpretValue(reg, tm().FormatValue(reg, QVariant::fromValue<int32_t>(0), "")),
              QVariant::fromValue<int32_t>(0));
  }
}

// Hex text is read by its width: "&HFFFF" is 65535 but "&HFFFFFFFF" is -1. The decimal 4294967295
// also wraps to -1.
TEST_F(TextFormattingTest, InterpretValueByDisplayType) {
  struct Case {
    int16_t reg;
    QString text;
    QVariant expected;
  };
  const Case cases[] = {
      {1, "12.5", 12.5},
      {1, "-1.5E3", -1500.0},
      {2, "42", 42.0},
      {2, "1 2", 12.0},
      {3, "&HFF", 255.0},
      {3, "&HFFFF", 65535.0},  // a bit pattern of 16 bits, not -1
      {3, "&H0000FFFF", 65535.0},
      {3, "&hff&", 255.0},
      {3, "&HFFFFFFFF", -1.0},
      {3, "&H80000000", -2147483648.0},
      {3, "255", 255.0},
      {3, "4294967295", -1.0},
      {9, "&H8000", 32768.0},
      {4, " a ", " a "},
      {5, "ab", PackASCII("AB        ")},  // padded to 10 characters
      {11, "x", PackASCII("X" + QString(15, ' '))},
      {12, "x", PackASCII("X" + QString(31, ' '))},
      {13, "x", PackASCII("X")},
      {8, "1 (one)", QVariant::fromValue<int32_t>(1)},
      {8, "2", 2.0},
      {8, "9 (nine)", 9.0},  // not an applicable option's text: its leading number
      {10, "abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(tm().InterpretValue(c.reg, c.text), c.expected) << c.reg << " " << c.text.toStdString();
  SetDecimal(",");
  // With "," as the decimal symbol, "12,5" reads as 12.5.
  EXPECT_EQ(tm().InterpretValue(1, "12,5"), QVariant(12.5));
}

// Validity follows the display type: a float rejects the other decimal symbol, a leading space and
// values past single precision's range. A decimal integer rejects negatives and values above
// 2147483647, and an option needs a value one of its applicable options has.
TEST_F(TextFormattingTest, ValidDataFormatByDisplayType) {
  struct Case {
    int16_t reg;
    QString text;
    bool valid;
  };
  const Case cases[] = {
      {1, "12.5", true},       {1, "-1.5E3", true},      {1, "3.4E38", true},     {1, "1-2E", false},
      {1, "1E", false},        {1, "1.2.3", false},      {1, "abc", false},       {1, "1,5", false},
      {1, "1E39", false},      {1, " 12", false},
      {2, "42", true},         {2, "2147483647", true},  {2, "-5", false},        {2, "2147483648", false},
      {2, "99999999999", false}, {2, "1.5", false},
      {3, "&HFF", true},       {3, "&h1f", true},        {3, "&HFFFF&", true},    {3, "255", true},
      {3, "&HFFFFFFFF", true}, {3, "4294967295", true},  {3, "&H123456789", false}, {3, "&H", false},
      {3, "&H&", false},       {3, "&HX1", false},       {3, "-1", false},        {3, "4294967296", false},
      {9, "&H5", true},        {9, "&H000000005", false},
      {4, "anything", true},   {5, "anything", true},
      {6, "31/12/1999", true}, {6, "31/13/1999", false}, {7, "1/2/03", true},
      {8, "1 (one)", true},    {8, "1", true},           {8, "9", true},          {8, "5", false},
      {8, "9 (nine)", false},  {8, "-1", false},         {8, "99999999999", false}, {8, "one", false},
      {10, "abc", false},      {15, "1", false},  // not on this unit
      {600, "1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tm().IsValidDataFormat(c.reg, c.text), c.valid) << c.reg << " " << c.text.toStdString();
  // Empty text is never valid for registers 1 to 14.
  for (int16_t reg = 1; reg <= 14; ++reg) EXPECT_FALSE(tm().IsValidDataFormat(reg, "")) << reg;
  SetDecimal(",");
  EXPECT_TRUE(tm().IsValidDataFormat(1, "1,5"));
  EXPECT_FALSE(tm().IsValidDataFormat(1, "1.5"));
}

TEST_F(TextFormattingTest, HexadecimalAndByteTexts) {
  EXPECT_EQ(CTextManager::FormatAsHex(10, 4), "000A");
  // The width only pads: 70000 asked for 2 digits still gives all five hex digits.
  EXPECT_EQ(CTextManager::FormatAsHex(70000, 2), "11170");  // never cut
  EXPECT_EQ(CTextManager::FormatAsHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(CTextManager::FormatAsHex(0, 0), "0");
  EXPECT_EQ(CTextManager::FormatAsHex(255, 8), "000000FF");

  // FormatStringOfBytes takes a start index, a count and a hex flag; a start or count that runs
  // outside the bytes gives empty text rather than a partial list.
  const uint8_t bytes[] = {180, 54};
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, 0, 2, true), "B4, 36");
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, 0, 2, false), "180, 54");
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, 1, 1, true), "36");
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, 1, 2, true), "");
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, 0, 0, true), "");
  EXPECT_EQ(CTextManager::FormatStringOfBytes(bytes, -1, 1, true), "");
  EXPECT_EQ(CTextManager::FormatStringOfBytes({}, 0, 1, true), "");
}

// Each pair gives the text the version extractor must return; text with no version in it, or empty
// text, gives "999".
TEST_F(TextFormattingTest, SoftwareVersionDigits) {
  const std::pair<QString, QString> cases[] = {{"V1.08", "108"}, {"2.1", "21"},   {"V12.34", "234"},
                                               {"V1.1", "11"},   {"none", "999"}, {"", "999"},
                                               {".5", "5"},      {"Version 1.08 beta", "108"}};
  for (const auto& [text, digits] : cases) EXPECT_EQ(CTextManager::ExtractSWVersionFromString(text), digits) << text.toStdString();
}
