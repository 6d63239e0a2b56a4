/*
 * Models how the spreadsheet application converts a value assigned to a cell. Numeric and time
 * variants keep their kind, and text is tested in turn for a leading apostrophe, a locale number,
 * then a time of day.
 */
#include "live/SpreadsheetEntry.h"

#include <QTime>

#include "base/Conversions.h"
#include "platform/Auxlib.h"

namespace {

constexpr double kMsPerDay = 24.0 * 60 * 60 * 1000;

// Spreadsheet times are fractions of a day: 18:00:00 gives 64,800,000 / 86,400,000 = 0.75.
double DayFraction(QTime t) { return t.msecsSinceStartOfDay() / kMsPerDay; }

std::optional<QTime> TimeOfDay(const QString& text) {
  // H:mm:ss is tried first; "9:05" fails it and then matches H:mm.
  for (const QString& format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
    const QTime t = QTime::fromString(text.trimmed(), format);
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

}  // namespace

WorkbookCell CellFromEntry(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return WorkbookCell::Number(value.toDouble());
    case QMetaType::QTime:
      return WorkbookCell::Time(DayFraction(value.toTime()));
    default:
      break;
  }
  const QString text = value.toString();
  if (text.isEmpty()) return {};
  if (text.startsWith(u'\'')) return WorkbookCell::Text(text.mid(1));
  if (IsLocalNumeric(text)) return WorkbookCell::Number(Auxlib::IntlVal(text));
  if (const auto t = TimeOfDay(text)) return WorkbookCell::Time(DayFraction(*t));
  return WorkbookCell::Text(text);
}
