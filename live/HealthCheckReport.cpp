/*
 * Builds the health-check report as text lines from the window's captions and the last run's
 * samples, and writes it in front of a register dump file. PrependHealthCheckReport reads the
 * dump's first line and hands it to HealthCheckReport, so the report's heading carries that line's
 * "Date:" tail. It then cuts the tail from the dump's own first line, so the date appears once.
 * Report lines come first, then the dump's lines in their order, all as Latin-1 with CRLF endings.
 */
#include "live/HealthCheckReport.h"

#include "base/Codes.h"
#include "base/Conversions.h"
#include "base/Globals.h"
#include "device/ConnectedUnit.h"
#include "live/FormatCodes.h"
#include "platform/Dialogs.h"
#include "platform/WholeFile.h"
#include "registertools/TextLineFile.h"

using HealthCheck::Label;

namespace {

const QString kDate = QStringLiteral("Date:");

QString Hyphens(int n) { return QString(n, QLatin1Char('-')); }

void FileError() {
  Dialogs::MsgBox(QStringLiteral("Unable to add the health check results to the file, please check the disk. The "
                                 "register dump is unchanged."),
                  Msg::Exclamation, QStringLiteral("File Error"));
}

}  // namespace

QStringList HealthCheckReport(const HealthCheck::View& results, const HealthCheck::Series& series,
                              const QString& dumpFirstLine) {
  const auto caption = [&](Label label) { return results.Caption(label); };
  const bool two = HealthCheck::IsTwoPeriodUnit();
  const QString tab = QStringLiteral("\t");
  const QString tabs2 = QStringLiteral("\t\t");
  const QString tabs3 = QStringLiteral("\t\t\t");

  QStringList lines;
  QString first = tabs2 + QStringLiteral("Health Check");
  // Without "Date:" the heading is "Health Check" alone; with it, everything from "Date:" to the
  // line's end follows after two tabs.
  if (const qsizetype at = dumpFirstLine.indexOf(kDate); at >= 0) first += tabs2 + dumpFirstLine.mid(at);
  lines << first << tabs2 + Hyphens(12) << QString();

  const QString temperatures = QStringLiteral("Temperatures (") + caption(Label::TempUnits) + QStringLiteral(")");
  // Two-period units get three columns (A, B, temperature); others get two, with series.b as the
  // single period.
  if (two) {
    lines << tab + QStringLiteral("Time periods (A, µs)") + tabs2 + QStringLiteral("Time periods (B, µs)") + tabs2 +
                 temperatures;
    lines << tab + Hyphens(20) + tabs2 + Hyphens(20) + tabs2 + Hyphens(17);
  } else {
    lines << tab + QStringLiteral("Time periods (µs)") + tabs2 + temperatures;
    lines << tab + Hyphens(17) + tabs2 + Hyphens(17);
  }
  // All 20 rows are written even where reads failed, and the empty QVariant of a failed read goes
  // to FormatNumberByCode as it is.
  for (int i = 0; i < HealthCheck::kSamples; ++i) {
    const auto at = static_cast<size_t>(i);
    QString row = tab;
    if (two) row += FormatNumberByCode(series.a[at], kTimePeriodCode) + tabs3;
    row += FormatNumberByCode(series.b[at], kTimePeriodCode) + tabs3 + FormatNumberByCode(series.t[at], kTemperatureCode);
    lines << row;
  }
  const QString temperatureStability = QStringLiteral("Stability: ") + caption(Label::TempStab) + QStringLiteral(" °");
  if (two) {
    lines << tab + QStringLiteral("Stability (A): ") + caption(Label::TPAStab) + QStringLiteral(" ns") + tabs3 +
                 QStringLiteral("Stability (B): ") + caption(Label::TPstab) + QStringLiteral(" ns") + tabs3 +
                 temperatureStability;
  } else {
    lines << tab + QStringLiteral("Stability: ") + caption(Label::TPstab) + QStringLiteral(" ns") + tabs3 +
                 temperatureStability;
  }
  lines << QString() << QString() << QStringLiteral("Coil pickup: ") + caption(Label::Pickup) + QStringLiteral(" mV")
        << QString();
  // Left out for the type the run takes no Q and no air point check for.
  if (gConnectedUnit().UnitType() != kUnitVS31Dynamic) {
    lines << QStringLiteral("Q measurement: ") + caption(Label::Q) << QString()
          << QStringLiteral("Air density: ") + caption(Label::AirDensity) + QStringLiteral(" kg/m³") << QString()
          << QStringLiteral("Air point check: ") + caption(Label::AirCheck) + QStringLiteral(" µs") << QString();
  }
  lines << Hyphens(80) << QString() << QString();
  return lines;
}

bool PrependHealthCheckReport(const QString& dumpFile, const HealthCheck::View& results,
                              const HealthCheck::Series& series) {
  TextLineFile dump;
  // An empty name, as FileName gives once the dump window is gone, or a file that won't open shows
  // the error box and writes nothing.
  if (dumpFile.isEmpty() || dump.Open(dumpFile) != TextLineFile::OpenResult::Opened) {
    FileError();
    return false;
  }
  QString firstLine = dump.ReadLine();
  const QStringList report = HealthCheckReport(results, series, firstLine);
  // Cut only after the report has taken the tail, so the date moves to the heading rather than
  // being lost.
  if (const qsizetype at = firstLine.indexOf(kDate); at >= 0) firstLine.truncate(at);

  QByteArray text;
  const auto add = [&text](const QString& line) {
    // The report's µ, ° and ³ all lie within Latin-1.
    text += line.toLatin1();
    text += "\r\n";
  };
  for (const QString& line : report) add(line);
  add(firstLine);
  while (!dump.AtEnd()) add(dump.ReadLine());

  // Written beside the dump and put in its place at once: a full disk or a
  // removed folder leaves the dump as it was.
  WholeFile out(dumpFile);
  // Short-circuited, so whichever step fails, one error box is shown.
  if (!out.Open() || !out.Write(text) || !out.Commit()) {
    FileError();
    return false;
  }
  return true;
}
