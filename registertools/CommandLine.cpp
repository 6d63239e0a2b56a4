#include "registertools/CommandLine.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Takes the next word off the front of `rest`; empty when none is left.
QString nextWord(QStringView& rest) {
  qsizetype i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  qsizetype end = i;
  while (end < rest.size() && !isBlank(rest[end])) ++end;
  const QString word = rest.mid(i, end - i).toString();
  rest = rest.mid(end);
  return word;
}

}  // namespace

bool ParseArcCommand(const QString& commandLine, ArcCommand* command) {
  QStringView rest(commandLine);
  if (nextWord(rest) != u"/ARC") return false;
  ArcCommand c;
  c.name = nextWord(rest);
  c.unitType = nextWord(rest);
  qsizetype i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  qsizetype end = rest.size();
  while (end > i && isBlank(rest[end - 1])) --end;
  c.path = rest.mid(i, end - i).toString();
  if (c.name.isEmpty() || c.unitType.isEmpty() || c.path.isEmpty()) return false;
  if (command) *command = c;
  return true;
}

int16_t ProcessCommandLine(const QString& commandLine) {
  ArcCommand command;
  if (!ParseArcCommand(commandLine, &command)) return 0;
  // ARC CONVERSION CALL SITE: the register-tools issue initialises the
  // services and tables here and converts command.path into a register dump.
  return -1;
}

int16_t ProcessCommandLine() {
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  return ProcessCommandLine(args.join(u' '));
}
