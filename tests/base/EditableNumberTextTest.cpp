/*
 * Checks that EditableNumberText gives the shortest text that reads back as the held value, so
 * 0.003F shows as 0.003 rather than its long double expansion. Empty or non-numeric values give
 * empty text, and the decimal symbol follows the profile.
 */
#include "base/EditableNumberText.h"

#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "support/TestEnvironment.h"

namespace {

using EditableNumberTextTest = IsolatedTest;

TEST_F(EditableNumberTextTest, ShortestTextThatReadsBack) {
  const struct {
    QVariant value;
    const char* text;
  } cases[] = {
      {QVariant::fromValue(0.003F), "0.003"},  {QVariant::fromValue(-1.5E-05F), "-1.5E-05"},
      {QVariant::fromValue(40.0F), "40"},      {QVariant(20.1), "20.1"},
      {QVariant::fromValue<int32_t>(300), "300"}, {QVariant(), ""},
      {QVariant(QStringLiteral("abc")), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EditableNumberText(c.value), c.text) << c.text;
}

TEST_F(EditableNumberTextTest, WrittenInTheLocalesDecimalSymbol) {
  ASSERT_TRUE(Profile::WriteWinIni("intl", "sDecimal", ","));
  EXPECT_EQ(EditableNumberText(QVariant::fromValue(40.5F)), "40,5");
  EXPECT_EQ(EditableNumberText(QVariant::fromValue(2.5E-07F)), "2,5E-07");
}

}  // namespace
