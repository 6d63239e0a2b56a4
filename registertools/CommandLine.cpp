/*
 * Recognises and runs the "/ARC" conversion command without a window. ParseArcCommand splits a
 * line into words, and IsArcCommandLine and both ProcessCommandLine overloads feed it the
 * arguments joined by blanks. ProcessCommandLine refuses a bad unit type on standard error.
 * Otherwise it initialises the comms, database and text services, the error log path and the
 * tables, holds FlagGuards on the load and dump flags, sets up the unit and converts.
 * RunConversionWithoutDisplay routes dialogs to standard error first and returns the exit status.
 */
#include "registertools/CommandLine.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "base/Codes.h"
#include "base/ErrorLog.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/Services.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"
#include "device/StartupTables.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "registertools/RegisterFileConversion.h"

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Takes the next word off the front of `rest`; empty when none is left.
QString nextWord(QStringView& rest) {
  qsizetype i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  qsizetype end = i;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  const QString word = rest.mid(i, end - i).toString();
  // Leaves `rest` starting just after the word, so the next call first skips the blanks that
  // follow it.
  rest = rest.mid(end);
  return word;
}

void reportOnStandardError(const QString& text) {
  const QByteArray line = text.toLocal8Bit() + '\n';
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
  std::fflush(stderr);
}

QString ownCommandLine() {
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  return args.join(u' ');
}

}  // namespace

bool ParseArcCommand(const QString& commandLine, ArcCommand* command) {
  QStringView rest(commandLine);
  if (nextWord(rest) != u"/ARC") return false;
  ArcCommand c;
  c.name = nextWord(rest);
  c.unitType = nextWord(rest);
  // The path is the rest of the line with only its leading and trailing blanks trimmed, so inner
  // blanks stay: "/ARC Tank 3  /data/my file.txt " gives path "/data/my file.txt".
  qsizetype i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  qsizetype end = rest.size();
  while (end > i && isBlank(rest[end - 1])) --end;
  c.path = rest.mid(i, end - i).toString();
  if (c.name.isEmpty() || c.unitType.isEmpty() || c.path.isEmpty()) return false;
  if (command) *command = c;
  return true;
}

bool IsArcCommandLine(int argc, const char* const* argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Starts at argv[1], so the program name is left out, as ownCommandLine also drops it.
  return ParseArcCommand(args.join(u' '), nullptr);
}

int16_t ProcessCommandLine(const QString& commandLine, int* piExitStatus) {
  ArcCommand command;
  // Any other line returns 0 and leaves *piExitStatus untouched.
  if (!ParseArcCommand(commandLine, &command)) return 0;
  int status = kConversionFailed;

  bool isNumber = false;
  // toShort also fails for numbers outside int16_t, so those are reported as not a number.
  const int16_t unitType = command.unitType.toShort(&isNumber);
  if (!isNumber) {
    reportOnStandardError(QStringLiteral("The unit type \"") + command.unitType +
                          QStringLiteral("\" is not a number; nothing was converted."));
  } else if (unitType < kUnitLegacy || unitType > kUnitFQ11) {
    reportOnStandardError(QStringLiteral("The unit type ") + command.unitType +
                          QStringLiteral(" is not one of -1 to 6; nothing was converted."));
  } else {
    gCommsManager().Init();
    gDatabase().Init();
    gTextManager().Init();
    // Appended to, not emptied: the log of the last normal run stays readable.
    if (gErrorLogPath.isEmpty()) gErrorLogPath = Paths::InProgramDirectory(QStringLiteral("Varnel_ERROR.LOG"));
    InitialiseTables();

    gPortOpen = false;
    // The conversion loads the file and dumps what it loaded.
    const FlagGuard loading(gLoadInProgress);
    const FlagGuard dumping(gDumpInProgress);
    gConnectedUnit().SetUnitType(unitType);
    gConnectedUnit().Identify();
    if (ConvertRegisterFileToDump(command.name, command.unitType, command.path) == ConversionResult::Converted)
      status = kConversionDone;
  }
  if (piExitStatus) *piExitStatus = status;
  // Returns -1 even when the conversion failed, because the command was handled; the status tells
  // the outcome.
  return -1;
}

int16_t ProcessCommandLine(int* piExitStatus) { return ProcessCommandLine(ownCommandLine(), piExitStatus); }

int RunConversionWithoutDisplay() {
  Dialogs::UseStandardError();
  int status = kConversionFailed;
  // status keeps kConversionFailed when the line is not an /ARC command, since ProcessCommandLine
  // then does not write it.
  ProcessCommandLine(&status);
  return status;
}
