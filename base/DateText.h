#pragma once
// Reading a date typed or stored as text in the user's locale.
#include <QDate>
#include <QString>
#include <optional>

// The date a text stands for: day, month and year as three numbers separated
// by "/", "-", "." or blanks in the order of the locale's short date format
// (a four-digit first number means year-month-day), the month also as a
// name; or any text the locale's short or long date format reads. A year of
// one or two digits is widened: 0 to 29 to 2000 to 2029, 30 to 99 to 1930 to
// 1999. nullopt when the text is no valid date.
std::optional<QDate> DateFromText(const QString& text);

// The full year of a two-digit year, as DateFromText widens it.
int WidenTwoDigitYear(int year);
