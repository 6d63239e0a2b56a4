/*
 * Writes a trace of frames sent, frames heard and other notes, one line per event, to an optional
 * sink and to a file named by VARNEL_LINE_TRACE. Each event method returns at once unless On(),
 * then formats its line for Write. Write passes the line to the sink first, then appends it as
 * UTF-8 with a newline. A failed write closes the file for good. A move hands the descriptor over
 * and leaves the source at -1, so only one object closes it.
 */
#include "device/LineTrace.h"

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <utility>

#include "platform/Clock.h"
#include "platform/LogFile.h"

namespace {
// Lowercase hex pairs separated by spaces: {0x01, 0x03} gives "01 03".
QString Hex(std::span<const uint8_t> bytes) {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex(' '));
}
}  // namespace

LineTrace::LineTrace() {
  const QString path = qEnvironmentVariable("VARNEL_LINE_TRACE");
  // An unset or empty variable leaves fd_ at -1, so tracing stays off unless a sink is set later.
  if (path.isEmpty()) return;
  QString reason;
  fd_ = OpenLogFile(path, false, &reason);
  if (fd_ < 0) {
    // Asked for and refused: said where the one who asked looks.
    std::fprintf(stderr, "Line trace not written to %s: %s.\n", qPrintable(path), qPrintable(reason));
    return;
  }
  // Runs added to one file are told apart by their start.
  Write(QStringLiteral("trace of process %1 starts %2; times below are milliseconds of the monotonic clock")
            .arg(QCoreApplication::applicationPid())
            .arg(Clock::Now().toString(Qt::ISODateWithMs)));
}

LineTrace::~LineTrace() {
  if (fd_ >= 0) ::close(fd_);
}

LineTrace::LineTrace(LineTrace&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), sink_(std::move(other.sink_)) {}

// The held descriptor is closed before the other's is taken, so none leaks. The self-check keeps a
// self-move from closing its own file.
LineTrace& LineTrace::operator=(LineTrace&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    sink_ = std::move(other.sink_);
  }
  return *this;
}

void LineTrace::Sent(qint64 ms, std::span<const uint8_t> request, int attempt, uint32_t transaction) {
  if (!On()) return;
  Write(QStringLiteral("%1 sent %2 transaction %3 attempt %4").arg(ms).arg(Hex(request)).arg(transaction).arg(attempt));
}

void LineTrace::Heard(qint64 startMs, qint64 endMs, std::span<const uint8_t> frame, const char* decision,
                      const char* why) {
  if (!On()) return;
  Write(QStringLiteral("%1 heard %2 from %3: %4 (%5)")
            .arg(endMs)
            .arg(Hex(frame))
            .arg(startMs)
            .arg(QLatin1StringView(decision), QLatin1StringView(why)));
}

void LineTrace::Note(qint64 ms, const QString& text, std::span<const uint8_t> bytes) {
  if (!On()) return;
  // Without bytes there is no trailing space or empty hex field.
  Write(bytes.empty() ? QStringLiteral("%1 %2").arg(ms).arg(text)
                      : QStringLiteral("%1 %2 %3").arg(ms).arg(text, Hex(bytes)));
}

void LineTrace::Write(const QString& line) {
  if (sink_) sink_(line);
  if (fd_ < 0) return;
  const QByteArray bytes = line.toUtf8() + '\n';
  // A trace that cannot be written is given up, never waited for.
  if (::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
    ::close(fd_);
    // Later lines skip the file but still reach the sink. A short write counts as a failure too.
    fd_ = -1;
  }
}
