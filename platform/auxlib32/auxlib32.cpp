// The support library: version probe, locale-aware number reading, float
// images of 32-bit registers and a file test. Plain C exports so the program
// can load it by name.
#include <QFileInfo>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/Profile.h"

#define AUXLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The key's first character decides, as it does for the program's own
// numeric tests, so both read a typed number alike.
QChar decimalSymbol() {
  const QString s = Profile::GetWinIniCached("intl", "sDecimal", ".");
  return s.startsWith(QChar(',')) ? QChar(',') : QChar('.');
}

// Reads the leading number of the text in the locale's notation: blanks,
// an optional sign, digits with at most one decimal symbol, an optional
// exponent. Anything after that ends the number; no number reads as 0.
double intlVal(const QString& text, QChar dec) {
  QString s = text.trimmed();
  QString out;
  int i = 0;
  const int n = static_cast<int>(s.size());
  if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
  bool digits = false;
  while (i < n && s[i].isDigit()) out += s[i++], digits = true;
  if (i < n && s[i] == dec) {
    out += '.';
    ++i;
    while (i < n && s[i].isDigit()) out += s[i++], digits = true;
  }
  if (!digits) return 0.0;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    int j = i + 1;
    QString exp = "e";
    if (j < n && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    bool expDigits = false;
    while (j < n && s[j].isDigit()) exp += s[j++], expDigits = true;
    if (expDigits) out += exp;
  }
  bool ok = false;
  const double v = out.toDouble(&ok);
  return ok ? v : 0.0;
}

}  // namespace

AUXLIB_EXPORT int32_t GetAUXLIBver() { return 0x500; }

AUXLIB_EXPORT double IntlVal(const char* utf8) {
  if (!utf8) return 0.0;
  return intlVal(QString::fromUtf8(utf8), decimalSymbol());
}

// The devices hold floating-point registers as IEEE-754 single-precision bit images.
AUXLIB_EXPORT void FloatToInternal(float value, int32_t* image) {
  if (image) std::memcpy(image, &value, sizeof value);
}

AUXLIB_EXPORT void InternalToFloat(int32_t image, float* value) {
  if (value) std::memcpy(value, &image, sizeof image);
}

AUXLIB_EXPORT int32_t FileExists(const char* utf8) {
  if (!utf8) return 0;
  return QFileInfo(QString::fromUtf8(utf8)).isFile() ? -1 : 0;
}
