/*
 * Tests for the Auxlib wrapper: the version of the library it loads, and no version when the
 * configured path names no library. They also cover number parsing with the decimal symbol read
 * from the intl section of win.ini, and round trips of a float through its 32-bit image. The last
 * check is whether a path names an existing regular file. The fixture resets the library path in
 * every teardown, so a path chosen by one test never carries into the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Conversions.h"
#include "platform/Auxlib.h"
#include "platform/Profile.h"
#include "support/TestEnvironment.h"

namespace {
class AuxlibTest : public IsolatedTest {
 protected:
  void TearDown() override {
    // This runs before the base teardown, so the library path goes back to its default while the
    // isolated environment still stands.
    Auxlib::SetLibraryPath({});
    IsolatedTest::TearDown();
  }
};
}  // namespace

TEST_F(AuxlibTest, VersionOfTheShippedLibrary) {
  EXPECT_EQ(Auxlib::GetAUXLIBver(), 0x500);
}

TEST_F(AuxlibTest, MissingAndOldLibraries) {
  Auxlib::SetLibraryPath(QString(VARNEL_PROGRAM_DIR) + "/no-such-lib.so");
  EXPECT_FALSE(Auxlib::GetAUXLIBver().has_value());
  Auxlib::SetLibraryPath(QString(VARNEL_PROGRAM_DIR) + "/testlibs/libauxlib32.so");
  EXPECT_EQ(Auxlib::GetAUXLIBver(), 0x400);
}

TEST_F(AuxlibTest, IntlValFollowsTheDecimalSymbol) {
  struct Case {
    const char* text;
    double dot;
    double comma;
  };
  // Parsing stops at the first character it cannot use. With "." as the symbol, "1,5" reads as
  // 1.0, and "12kg" reads as 12 under either symbol. Text with no leading number ("abc", and also
  // ".5" under a comma) gives 0. An exponent with no digits, as in "1E", is dropped. Spaces around
  // the text and a leading sign are accepted.
  const Case cases[] = {
      {"1.5", 1.5, 1.0},      {"1,5", 1.0, 1.5},  {"  -2.25 ", -2.25, -2.0}, {"+3", 3, 3},
      {"1.5E3", 1500, 1.0},   {"1,5e-1", 1, 0.15}, {"abc", 0, 0},            {"", 0, 0},
      {"12kg", 12, 12},       {".5", 0.5, 0},      {"1E", 1, 1},
  };
  // The symbol is rewritten before every call, and the result switches with it, so IntlVal must
  // read the current setting at each call.
  for (const Case& c : cases) {
    Profile::WriteWinIni("intl", "sDecimal", ".");
    EXPECT_DOUBLE_EQ(Auxlib::IntlVal(c.text), c.dot) << c.text;
    Profile::WriteWinIni("intl", "sDecimal", ",");
    EXPECT_DOUBLE_EQ(Auxlib::IntlVal(c.text), c.comma) << c.text;
  }
}

// The library reads with the same decimal symbol that the program shows and
// tests with, whatever else the key holds after its first character.
TEST_F(AuxlibTest, IntlValAgreesWithTheProgramsDecimalSymbol) {
  // For ";" and "" the test does not fix which symbol is used. It only requires that IntlVal and
  // GetDecimalSymbol choose the same one.
  for (const QString value : {",", ",xyz", ", ", ".", ".,", ";", ""}) {
    Profile::WriteWinIni("intl", "sDecimal", value);
    const QString text = QStringLiteral("12") + GetDecimalSymbol() + QStringLiteral("375");
    EXPECT_DOUBLE_EQ(Auxlib::IntlVal(text), 12.375) << value.toStdString();
  }
}

TEST_F(AuxlibTest, FloatImagesAreIeeeSingle) {
  const struct {
    float value;
    uint32_t image;
  } cases[] = {{1.0f, 0x3F800000u}, {-2.0f, 0xC0000000u}, {0.0f, 0u}, {998.2f, 0x44798CCDu}};
  // The image is compared bit for bit. 998.2f cannot be held exactly, so this case also checks
  // that the conversion keeps the rounded float unchanged both ways.
  for (const auto& c : cases) {
    int32_t image = 0;
    Auxlib::FloatToInternal(c.value, image);
    EXPECT_EQ(static_cast<uint32_t>(image), c.image);
    float back = 0;
    Auxlib::InternalToFloat(image, back);
    EXPECT_EQ(back, c.value);
  }
}

TEST_F(AuxlibTest, FileExists) {
  EXPECT_TRUE(Auxlib::FileExists(QString(VARNEL_PROGRAM_DIR) + "/database.vdb"));
  EXPECT_FALSE(Auxlib::FileExists(QString(VARNEL_PROGRAM_DIR) + "/nothing.here"));
  // A directory that exists still does not count as a file.
  EXPECT_FALSE(Auxlib::FileExists(QString(VARNEL_PROGRAM_DIR)));
}
