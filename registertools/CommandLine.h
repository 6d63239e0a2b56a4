#pragma once
#include <QString>
#include <cstdint>

// The command-line conversion mode: "/ARC name unittype path" converts a
// register value file into a register dump file without showing a window.

// The parts of a complete "/ARC" command line.
struct ArcCommand {
  QString name;
  QString unitType;
  QString path;
};

// Reads a command line (without the program name): words are separated by
// blanks or TABs; the first must be "/ARC", followed by a name, a unit type
// and a file path (the rest of the line), all three non-empty. False for any
// other line, also an empty one or an incomplete "/ARC" command.
bool ParseArcCommand(const QString& commandLine, ArcCommand* command);

// -1 (True) when the command line was a complete "/ARC" command and has been
// handled: the caller then ends the program. 0 for any other command line,
// which changes nothing.
int16_t ProcessCommandLine(const QString& commandLine);

// The same for the program's own command line.
int16_t ProcessCommandLine();
