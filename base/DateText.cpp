/*
 * Reads a date typed in free form. DateFromText splits the text on slashes, dashes, points, commas
 * and blanks; three fields go to fromFields, which places day, month and year by the locale's
 * short-date order, a four-digit first field or a month name, and widens a short year. When that
 * gives no valid date, the locale's own short and long formats are tried on the whole text.
 */
#include "base/DateText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

int WidenTwoDigitYear(int year) {
  if (year < 0 || year > 99) return year;
  // Years below 30 fall in the 2000s and the rest in the 1900s: 29 gives 2029 and 30 gives 1930;
  // values outside 0 to 99 pass unchanged.
  return year < 30 ? 2000 + year : 1900 + year;
}

namespace {

// The order of day, month and year in the locale's short date format, as a
// text such as "dmy".
QString fieldOrder(const QLocale& locale) {
  QString order;
  for (QChar c : locale.dateFormat(QLocale::ShortFormat)) {
    const QChar f = c.toLower();
    if ((f == u'd' || f == u'm' || f == u'y') && !order.contains(f)) order += f;
  }
  // Falls back to month, day, year when the format does not name all three fields.
  return order.size() == 3 ? order : QStringLiteral("mdy");
}

// 1 to 12 for a month name or its abbreviation in the locale (or English), else 0.
int monthFromName(const QString& name, const QLocale& locale) {
  const QLocale english(QLocale::English);
  for (int m = 1; m <= 12; ++m) {
    for (const QLocale* l : {&locale, &english}) {
      if (name.compare(l->monthName(m, QLocale::LongFormat), Qt::CaseInsensitive) == 0 ||
          name.compare(l->monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
        return m;
    }
  }
  return 0;
}

std::optional<QDate> fromFields(const QStringList& fields, const QLocale& locale) {
  if (fields.size() != 3) return std::nullopt;
  int day = 0, month = 0, year = 0;
  bool yearWritten4 = false;
  QString order = fieldOrder(locale);
  // A four-digit first field, as in yyyy-mm-dd, puts the year first whatever the locale.
  if (fields[0].size() == 4) order = QStringLiteral("ymd");

  // A month written as a name fixes the month; the other two fields keep the
  // locale's order of day and year.
  int namedMonthAt = -1;
  for (int i = 0; i < 3; ++i) {
    const bool isNumber = std::all_of(fields[i].begin(), fields[i].end(),
                                      [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (isNumber) {
      if (fields[i].size() > 4) return std::nullopt;
      continue;
    }
    // A second field that is not all digits fails, since only one field can name the month.
    if (namedMonthAt >= 0) return std::nullopt;
    month = monthFromName(fields[i], locale);
    if (month == 0) return std::nullopt;
    namedMonthAt = i;
  }
  if (namedMonthAt >= 0) {
    QString rest = order;
    rest.remove(u'm');
    order.clear();
    // The named month takes its field and the other two keep the locale's day-year order: "dmy"
    // with the name in the first field becomes "mdy".
    for (int i = 0, r = 0; i < 3; ++i) order += i == namedMonthAt ? QChar(u'm') : rest[r++];
  }

  for (int i = 0; i < 3; ++i) {
    if (i == namedMonthAt) continue;
    const int value = fields[i].toInt();
    if (order[i] == u'd') day = value;
    if (order[i] == u'm') month = value;
    // A year written with three or four digits stays as written; one or two digits are widened.
    if (order[i] == u'y') year = value, yearWritten4 = fields[i].size() > 2;
  }
  if (!yearWritten4) year = WidenTwoDigitYear(year);
  const QDate date(year, month, day);
  // QDate refuses impossible values such as month 13 or a day past the month's end.
  if (!date.isValid()) return std::nullopt;
  return date;
}

}  // namespace

std::optional<QDate> DateFromText(const QString& text) {
  const QLocale locale;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;

  static const QRegularExpression separators(QStringLiteral("[/\\-.,\\s]+"));
  const QStringList fields = trimmed.split(separators, Qt::SkipEmptyParts);
  if (fields.size() == 3)
    if (auto date = fromFields(fields, locale)) return date;

  for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
    // The locale's own formats handle texts the split cannot, such as more or fewer than three
    // fields.
    const QDate date = locale.toDate(trimmed, format);
    if (date.isValid()) return date;
  }
  return std::nullopt;
}
