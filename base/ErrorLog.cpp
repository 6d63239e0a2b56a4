#include "base/ErrorLog.h"

#include <unistd.h>

#include <cmath>

#include "base/Globals.h"
#include "platform/Clock.h"
#include "platform/LogFile.h"

QString ErrorLogTimestamp(double secondsSinceMidnight) {
  // The count is formed in single precision, as the log always has been.
  const float ms = static_cast<float>(secondsSinceMidnight) * 1000.0f;
  const qlonglong whole = std::llround(static_cast<double>(ms));
  return QStringLiteral("[Timestamp = %1]: ").arg(whole, 10, 10, QLatin1Char('0'));
}

void LogError(const QString& message, bool stamp) {
  if (gErrorLogPath.isEmpty()) return;
  const int fd = OpenLogFile(gErrorLogPath, false);
  if (fd < 0) return;
  const QString prefix = stamp ? ErrorLogTimestamp(Clock::Timer()) : QString();
  // One write per entry: O_APPEND keeps entries of two programs apart.
  const QByteArray line = (prefix + message).toLatin1() + "\r\n";
  (void)!::write(fd, line.constData(), static_cast<size_t>(line.size()));
  ::close(fd);
}

void ClearErrorLog() {
  if (gErrorLogPath.isEmpty()) return;
  if (const int fd = OpenLogFile(gErrorLogPath, true); fd >= 0) ::close(fd);
}
