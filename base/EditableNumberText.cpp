/*
 * Writes a register value as editable text: the number goes through shortest, then the exponent
 * letter and the decimal point are changed to the forms the entry box checks.
 */
#include "base/EditableNumberText.h"

#include <charconv>
#include <cmath>

#include "base/Conversions.h"
#include "base/VbNumber.h"

namespace {

template <class T>
QString shortest(T value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return {};
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString EditableNumberText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  QString text;
  // A float is written at single precision, so 0.1f gives "0.1", not the longer text its double
  // value needs.
  if (value.metaType().id() == QMetaType::Float) {
    const float f = value.toFloat();
    if (!std::isfinite(f)) return {};
    text = shortest(f);
  } else {
    const std::optional<double> d = ToDouble(value);
    if (!d || !std::isfinite(*d)) return {};
    text = shortest(*d);
  }
  // to_chars writes "1.5e-05"; the numeric test and the eye expect "1.5E-05".
  text.replace(QLatin1Char('e'), QLatin1Char('E'));
  text.replace(QLatin1Char('.'), GetDecimalSymbol());
  return text;
}
