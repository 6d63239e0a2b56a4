/*
 * Checks CTextManager's text splitters and its number, hex and date tests against tables of cases.
 * Each splitting function returns the part it takes and leaves the rest in the string it was
 * given, so every case compares both the return value and the changed argument. Checks that depend
 * on the decimal symbol rewrite the profile's "intl" sDecimal value before each call, so the same
 * text is judged under "." and under ",". The last test builds every short text from four
 * characters and checks that WordCursor splits each one exactly as repeated NextWordFrom calls do.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "device/CTextManager.h"
#include "platform/Profile.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

namespace {
class TextTokenisersTest : public IsolatedTest {
 protected:
  // The functions under test take no decimal symbol as an argument, yet their results change after
  // this call, so each check that depends on the symbol sets it first.
  void SetDecimal(const char* symbol) { Profile::WriteWinIni("intl", "sDecimal", symbol); }
};

// in is the input, taken is the expected return value, and left is what must remain in the
// argument afterwards.
struct TakeCase {
  QString in;
  QString taken;
  QString left;
};
}  // namespace

TEST_F(TextTokenisersTest, NextLineFrom) {
  // Only LF splits lines: "a\r\nb\nc" gives "a\r", so the CR stays with the line and only the LF
  // is consumed. A trailing LF leaves an empty rest, and an empty input gives empty results on
  // both sides.
  const TakeCase cases[] = {
      {"a\r\nb\nc", "a\r", "b\nc"},
      {"only", "only", ""},
      {"\nrest", "", "rest"},
      {"last\n", "last", ""},
      {"", "", ""},
  };
  for (const TakeCase& c : cases) {
    // A copy is needed because NextLineFrom shortens its argument in place.
    QString text = c.in;
    EXPECT_EQ(CTextManager::NextLineFrom(text), c.taken) << c.in.toStdString();
    EXPECT_EQ(text, c.left) << c.in.toStdString();
  }
}

TEST_F(TextTokenisersTest, NextWordFrom) {
  // The blank is the separator. A run of blanks after the word is dropped, and "A  B  " shows that
  // trailing blanks are stripped from what is left, not only the blanks between the words.
  const TakeCase cases[] = {
      {"\tA B", "", "A B"},                // TAB before the first blank ends the word at once
      {"A\tB", "A\tB", ""},                // no blank anywhere: one word, TAB included
      {"A  B  ", "A", "B"},                // runs of blanks go
      {"A \tB", "A", "\tB"},               // TABs after the separator stay
      {"A\t\tB C", "A", "\tB C"},          // the TAB that ends the word is taken away
      {"  A", "", "A"},                    // a leading blank gives an empty word
      {"A\r", "A\r", ""},                  // CR stays part of the word
      {"A B\r", "A", "B\r"},
      {"", "", ""},
  };
  for (const TakeCase& c : cases) {
    QString line = c.in;
    EXPECT_EQ(CTextManager::NextWordFrom(line), c.taken) << c.in.toStdString();
    EXPECT_EQ(line, c.left) << c.in.toStdString();
  }
}

TEST_F(TextTokenisersTest, NextTokenFrom) {
  // A found splitter returns the token untrimmed (" a , b" gives " a ") and drops the blanks but
  // not the TABs at the start of the rest. When the splitter is missing or empty, the whole line
  // is returned trimmed and the rest becomes empty ("  a  " gives "a").
  const struct {
    QString in;
    QString splitter;
    QString taken;
    QString left;
  } cases[] = {
      {" a , b", ",", " a ", "b"},
      {"a,b,c", ",", "a", "b,c"},
      {"  a  ", ",", "a", ""},
      {"a,", ",", "a", ""},
      {",b", ",", "", "b"},
      {"a::b", "::", "a", ":b"},  // only the splitter's first character is taken away
      {"\ta ,\tb\t", ",", "\ta ", "\tb\t"},
      {" a b ", "", "a b", ""},  // an empty splitter splits nothing
  };
  for (const auto& c : cases) {
    QString line = c.in;
    EXPECT_EQ(CTextManager::NextTokenFrom(line, c.splitter), c.taken) << c.in.toStdString();
    EXPECT_EQ(line, c.left) << c.in.toStdString();
  }
}

TEST_F(TextTokenisersTest, RemoveTrailingComment) {
  // The line is rebuilt word by word with single blanks. Only an apostrophe standing alone as a
  // word starts a comment, so "'B" and "x'" stay while "' note" is cut off.
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"A  B ' note", "A B"},
      {"A 'B", "A 'B"},
      {"' all comment", ""},
      {"A B", "A B"},
      {"  A   B  ", "A B"},  // a leading blank gives an empty word and so one blank, trimmed away
      {"A\t\tB C", "A  B C"},  // the second TAB gives an empty word, so one blank more
      {"A\tB", "A\tB"},
      {"x' y ' z", "x' y"},
      {"", ""},
  };
  for (const auto& c : cases) {
    QString line = c.in;
    CTextManager::RemoveTrailingComment(line);
    EXPECT_EQ(line, c.out) << c.in.toStdString();
  }
}

TEST_F(TextTokenisersTest, IntegerTests) {
  // IsInteger accepts decimal digits only, and IsHexInteger also accepts A–F in either case. A
  // sign, an "&H" prefix or a blank fails both, and the empty text passes neither.
  const struct {
    QString text;
    bool integer;
    bool hexInteger;
  } cases[] = {
      {"", false, false},      {"0123", true, true}, {"1f", false, true}, {"ABCDEF", false, true},
      {"&H1F", false, false},  {"-1", false, false}, {"1 ", false, false}, {"G", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTextManager::IsInteger(c.text), c.integer) << c.text.toStdString();
    EXPECT_EQ(CTextManager::IsHexInteger(c.text), c.hexInteger) << c.text.toStdString();
  }
}

TEST_F(TextTokenisersTest, TextIsNumericFollowsTheDecimalSymbol) {
  // Each row gives the expected result with "." and with "," as the decimal symbol. Empty text
  // counts as numeric. integerOnly rejects the decimal symbol and also a leading "+". "1-2E"
  // passes, so the characters are checked but not their order. "1,234.5" fails under both symbols
  // because only one separator is allowed.
  const struct {
    QString text;
    bool integerOnly;
    bool dot;
    bool comma;
  } cases[] = {
      {"", false, true, true},        {"", true, true, true},
      {"12", true, true, true},       {"1.5", false, true, false},
      {"1,5", false, false, true},    {"1.5", true, false, false},
      {"1-2E", false, true, true},    {"-1.5e+3", false, true, false},
      {"1 5", false, false, false},   {"+5", true, false, false},
      {"1,234.5", false, false, false},
  };
  for (const auto& c : cases) {
    // Both symbols are set for every row, so a row cannot depend on the setting the previous row
    // left behind.
    SetDecimal(".");
    EXPECT_EQ(CTextManager::TextIsNumeric(c.text, c.integerOnly), c.dot) << c.text.toStdString();
    SetDecimal(",");
    EXPECT_EQ(CTextManager::TextIsNumeric(c.text, c.integerOnly), c.comma) << c.text.toStdString();
  }
}

TEST_F(TextTokenisersTest, TextIsHexNumeric) {
  // Accepted forms are "&H" or "&h" followed by hex digits with at most one trailing "&", or plain
  // decimal digits. Unprefixed hex such as "1F" fails, while the empty text and a bare "&H" pass.
  const struct {
    QString text;
    bool valid;
  } cases[] = {
      {"&H1f", true},  {"&HFFFF&", true}, {"255", true},  {"&H", true},    {"&H&", true},
      {"&h00ff", true}, {"&HX1", false},  {"-1", false},  {"1F", false},   {"&H1&&", false},
      {"&H1 ", false}, {"", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CTextManager::TextIsHexNumeric(c.text), c.valid) << c.text.toStdString();
}

TEST_F(TextTokenisersTest, TextIsValidDate) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
  const struct {
    QString text;
    bool valid;
  } cases[] = {
      {"31/12/99", true}, {"31/12/1999", true}, {"29/02/2000", true}, {"29/02/1999", false},
      {"12/31/99", false}, {"1999-12-31", true}, {"31 December 1999", true}, {"31-Dec-99", true},
      {"", false},         {"hello", false},     {"31/12", false},      {"1.5", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CTextManager::TextIsValidDate(c.text), c.valid) << c.text.toStdString();
  QLocale::setDefault(QLocale::system());
}

TEST_F(TextTokenisersTest, IsExpectedDecimalSymbol) {
  // On failure, the out argument receives the first character that does not belong to a number
  // under the current symbol (";" in "1;2,3"). Sign and exponent characters are allowed. On
  // success the out value is left untouched.
  const struct {
    const char* symbol;
    QString text;
    bool expected;
    QChar unexpected;
  } cases[] = {
      {",", "1.5", false, u'.'},  {".", "1.5", true, u'?'},   {".", "1,5", false, u','},
      {",", "1,5", true, u'?'},   {".", "-1.5E+3", true, u'?'}, {".", "1 5", false, u' '},
      {".", "", true, u'?'},      {".", "1;2,3", false, u';'},
  };
  for (const auto& c : cases) {
    SetDecimal(c.symbol);
    // The '?' preset lets the table check that a passing text does not change the out argument.
    QChar unexpected = u'?';
    EXPECT_EQ(CTextManager::IsExpectedDecimalSymbol(c.text, unexpected), c.expected)
        << c.text.toStdString();
    EXPECT_EQ(unexpected, c.unexpected) << c.text.toStdString();
  }
}

TEST_F(TextTokenisersTest, ConvertNumberingSystem) {
  // The given character is replaced with the current decimal symbol. When that character does not
  // occur in the text, as with ';' in "1,5", the text comes back unchanged.
  SetDecimal(",");
  EXPECT_EQ(CTextManager::ConvertNumberingSystem("1.5 2.5", u'.'), "1,5 2,5");
  SetDecimal(".");
  EXPECT_EQ(CTextManager::ConvertNumberingSystem("1,5", u','), "1.5");
  EXPECT_EQ(CTextManager::ConvertNumberingSystem("1,5", u';'), "1,5");
}

// The one-pass word cursor takes every text apart exactly as repeated
// NextWordFrom does: all texts of up to seven characters from blank, TAB,
// "a" and "'" are compared word by word.
TEST_F(TextTokenisersTest, WordCursorMatchesNextWordFrom) {
  // With four characters and lengths 0 to 7 this gives 1+4+16+…+16384 = 21845 texts.
  const QChar kAlphabet[] = {u' ', u'\t', u'a', u'\''};
  QStringList texts{QString()};
  // Each round extends only the texts made in the previous round, so every text of each length
  // appears exactly once.
  for (int length = 1; length <= 7; ++length) {
    QStringList longer;
    for (const QString& t : texts)
      if (t.size() == length - 1)
        for (QChar c : kAlphabet) longer << t + c;
    texts += longer;
  }
  for (const QString& text : texts) {
    QString rest = text;
    CTextManager::WordCursor words(text);
    // The loop ends when NextWordFrom has used up the text, so the cursor must agree both on when
    // words remain and on where they end.
    while (!rest.isEmpty()) {
      ASSERT_FALSE(words.AtEnd()) << text.toStdString();
      ASSERT_EQ(words.Next(), CTextManager::NextWordFrom(rest)) << text.toStdString();
    }
    ASSERT_TRUE(words.AtEnd()) << text.toStdString();
  }
}
