/*
 * Decides the live log set-up inputs: the interval text is rounded and limited, its keys are
 * filtered, and a log file name is checked by opening it.
 */
#include "live/LiveSetup.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "base/VbNumber.h"
#include "platform/Auxlib.h"
#include "platform/Dialogs.h"

namespace {
constexpr double kMinSecs = 1;
constexpr double kMaxSecs = 3600;
}  // namespace

QString ClampLogInterval(const QString& text) {
  // The text is read by the locale and rounded to a whole number before the 1 to 3600 limit, so
  // the cast to int cannot overflow.
  const double secs = std::clamp(RoundHalfEven(Auxlib::IntlVal(text)), kMinSecs, kMaxSecs);
  return QString::number(static_cast<int>(secs));
}

QChar LogIntervalKey(QChar key) { return key.isDigit() || key == QLatin1Char('\b') ? key : QChar(); }

bool CheckLogFileName(QString& name) {
  if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".TXT");
  bool ok = false;
  // A folder, a device or a pipe is no log file; opening a pipe would block.
  if (const QFileInfo info(name); info.exists() && !info.isFile()) {
    ok = false;
  } else if (Auxlib::FileExists(name)) {
    QFile existing(name);
    ok = existing.open(QIODevice::ReadOnly);
  } else {
    QFile fresh(name);
    // NewOnly fails rather than truncate a file that appeared meanwhile, and the probe file is
    // removed so the check leaves nothing behind.
    ok = fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (ok) {
      fresh.close();
      ok = fresh.remove();
    }
  }
  if (!ok)
    Dialogs::MsgBox(QStringLiteral("The pathname is invalid or the directory is read-only. Leave the box blank to "
                                   "stop checking the filename."),
                    Msg::Exclamation, QStringLiteral("General Error"));
  return ok;
}
