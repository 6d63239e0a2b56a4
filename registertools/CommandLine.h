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
// blanks or TABs; the first must be "/ARC" (exactly), followed by a name, a
// unit type and a file path (the rest of the line, blanks allowed), all three
// non-empty. False for any other line, also an empty one or an incomplete
// "/ARC" command.
bool ParseArcCommand(const QString& commandLine, ArcCommand* command);

// The same for a program's arguments as main receives them.
bool IsArcCommandLine(int argc, const char* const* argv);

// Exit statuses of a handled command line.
constexpr int kConversionDone = 0;
constexpr int kConversionFailed = 1;

// -1 (True) when the command line was a complete "/ARC" command and has been
// handled: the caller then ends the program with *piExitStatus. 0 for any
// other command line, which changes nothing.
//
// Handling: a unit type that is not a whole number from -1 to 6 is refused
// with its reason on standard error; otherwise the services are initialised, the
// register database is loaded (a failure ends the program with its own box),
// the unit is set up as a port-less identified unit of that type, and the
// file is converted (RegisterFileConversion.h). Any failure gives
// kConversionFailed.
int16_t ProcessCommandLine(const QString& commandLine, int* piExitStatus = nullptr);

// The same for the program's own command line.
int16_t ProcessCommandLine(int* piExitStatus = nullptr);

// For a start without a display, before any application object with windows
// exists: the program's own "/ARC" command converted with every message on
// standard error. Returns the exit status (kConversionFailed when the command
// line is not a complete "/ARC" command).
int RunConversionWithoutDisplay();
