/*
 * Tests the pure helpers of the product referral and entry code. They check the preset API factor
 * constants by their exact single-precision bits, and the recognition of a preset from a K0/K1
 * pair within a tolerance. They also check that a metric or imperial reference is chosen from a
 * temperature and a pressure, and that the OK form's checks run in a fixed order. Finally they
 * cover the per-key filters of the float, temperature and density boxes, and number text that
 * follows the decimal symbol stored in the profile.
 */
#include "configuration/ProductReferral.h"

#include <gtest/gtest.h>

#include <bit>

#include "configuration/FloatEntry.h"
#include "configuration/ReferralEntry.h"
#include "platform/Profile.h"
#include "support/TestEnvironment.h"

using namespace ProductReferral;

class ProductReferralTest : public IsolatedTest {};
using ReferralEntryTest = ProductReferralTest;
using EditableNumberTest = ProductReferralTest;

// Comparing raw bits turns a mismatch into a visible bit pattern. It also separates values that
// compare equal as floats, such as +0 and -0, which matters for the zero K1 entries.
TEST_F(ProductReferralTest, PresetConstantsAreTheTablesSinglePrecisionValues) {
  const struct {
    float value;
    uint32_t bits;
  } cases[] = {{kCrudeFactors.k0, 0x44197E39},    {kCrudeFactors.k1, 0},
               {kGasolineFactors.k0, 0x43AD361E}, {kGasolineFactors.k1, 0x3EE0AFA3},
               {kJetFuelFactors.k0, 0x4414A2AD},  {kJetFuelFactors.k1, 0},
               {kFuelOilFactors.k0, 0x433AF838},  {kFuelOilFactors.k1, 0x3EF8EC96}};
  for (const auto& c : cases) EXPECT_EQ(std::bit_cast<uint32_t>(c.value), c.bits) << c.value;
}

// The cases cover each preset pair and a K0 just above the tolerance, which falls back to
// kUserFactors. They also cover a K0 from one preset with the K1 of another, and a K1 that differs
// from jet fuel's 0 by only 0.0011. None of these mismatches is recognised.
TEST_F(ProductReferralTest, PresetsAreRecognisedWithinTheTolerance) {
  const struct {
    float k0, k1;
    int16_t position;
  } cases[] = {
      {346.4235f, 0.43884f, kGasolines},
      {346.4238f, 0.43884f, kGasolines},  // the upper bound itself in single precision
      {346.4240f, 0.43884f, kUserFactors},
      {346.4228f, 0.48618f, kUserFactors},  // gasoline K0 with fuel-oil K1
      {594.5418f, 0.0f, kJetFuels},
      {594.5418f, 0.0011f, kUserFactors},
      {186.9696f, 0.48618f, kFuelOils},
      {613.9722f, 0.0f, kUserFactors},  // crude is named by the product type alone
      {0.0f, 0.0f, kUserFactors},
  };
  for (const auto& c : cases) EXPECT_EQ(ProductTypeFromAPIFactors(c.k0, c.k1), c.position) << c.k0 << " " << c.k1;
}

// Only the exact pairs 15 with 1.013 and 60 with 14.5 give a reference. A mixed pair, a slightly
// different pressure or a missing value gives an empty optional.
TEST_F(ProductReferralTest, ReferenceOptionFromTemperatureAndPressure) {
  using R = std::optional<Reference>;
  const struct {
    std::optional<float> t, p;
    R expected;
  } cases[] = {{15.0f, 1.013f, Reference::Metric}, {60.0f, 14.5f, Reference::Imperial}, {15.0f, 1.015f, R{}},
               {60.0f, 1.013f, R{}},               {15.0f, std::nullopt, R{}},          {std::nullopt, 1.013f, R{}}};
  for (const auto& c : cases) EXPECT_EQ(ReferenceFromConditions(c.t, c.p), c.expected);
}

// Each case fills the form so that every earlier check passes; the first check that fails decides
// both the message and the title. When the form's fourth, boolean field is false, the temperature
// text is not checked, so "nonsense" passes. "3,5" is refused as a Format Error under the decimal
// setting in force.
TEST_F(ProductReferralTest, OkChecksInOrder) {
  const struct {
    ProductReferral::OkForm form;
    const char* message;  // "" for none
    const char* title;
  } cases[] = {
      {{false, "", "", true, ""}, "You must select a product.", "General Error"},
      {{true, "", "", true, ""}, "You must supply K0.", "General Error"},
      {{true, "1", "", true, ""}, "You must supply K1.", "General Error"},
      {{true, "1", "0", true, ""}, "You must supply the user temperature.", "General Error"},
      {{true, "1", "0", true, "3,5"}, "User temp must be a valid float.", "Format Error"},
      {{true, "1", "0", true, "35"}, "", ""},
      {{true, "1", "0", false, "nonsense"}, "", ""},
  };
  for (const auto& c : cases) {
    const std::optional<ProductReferral::Finding> f = ProductReferral::OkFinding(c.form);
    // When there is no finding, both the message and the title compare against an empty QString.
    EXPECT_EQ(f ? f->message : QString(), QString(c.message));
    EXPECT_EQ(f ? f->title : QString(), QString(c.title));
  }
}

// A filter returns a null QChar to drop a key; otherwise it returns the character to insert. The
// float filter turns "e" into "E" and keeps signs and both decimal symbols. The temperature filter
// drops "+" and exponents, the density filter drops both signs and exponents, and every filter
// drops the space and letters but passes backspace.
TEST_F(ReferralEntryTest, KeyFilters) {
  const struct {
    QChar (*filter)(QChar);
    const char* typed;
    const char* passed;
  } cases[] = {
      {FloatEntryKey, "1e3+-.,E xa\b", "1E3+-.,E\b"},
      {TemperatureEntryKey, "25-.,+Ee x\b", "25-.,\b"},
      {DensityEntryKey, "998.5,-+Ee\b", "998.5,\b"},
  };
  for (const auto& c : cases) {
    QString passed;
    for (QChar k : QString::fromLatin1(c.typed))
      if (const QChar out = c.filter(k); !out.isNull()) passed += out;
    EXPECT_EQ(passed, QString::fromLatin1(c.passed)) << c.typed;
  }
}

// The text drops a leading zero and trailing zeros, so 0.43884 gives ".43884" and -0.5 gives
// "-.5". The digits argument bounds the precision. Every result must pass CheckEntryText under the
// same symbol, so formatted text can always be entered again.
TEST_F(EditableNumberTest, UsesTheDecimalSymbolOfTheSettings) {
  const struct {
    double value;
    int digits;
    const char* point;
    const char* comma;
  } cases[] = {{kGasolineFactors.k1, 7, ".43884", ",43884"}, {kCrudeFactors.k0, 7, "613.9722", "613,9722"},
               {0, 7, "0", "0"},       {-0.5, 7, "-.5", "-,5"},   {25.125, 15, "25.125", "25,125"}};
  for (const char* symbol : {".", ","}) {
    // The sDecimal value written here is the profile setting both helpers read, so each pass of
    // the outer loop switches the symbol for every case.
    Profile::WriteWinIni("intl", "sDecimal", symbol);
    for (const auto& c : cases) {
      const QString text = EditableNumberText(c.value, c.digits);
      EXPECT_EQ(text, QString(*symbol == '.' ? c.point : c.comma));
      EXPECT_EQ(CheckEntryText(text), EntryCheck::Accepted) << text.toStdString();
    }
    EXPECT_EQ(CheckEntryText(DefaultSecondReferenceText()), EntryCheck::Accepted);
  }
}
