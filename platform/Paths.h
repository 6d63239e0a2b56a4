#pragma once
#include <QString>

// Where the program keeps its files.
namespace Paths {

// The directory of the executable: "database.vdb", the error log and the help
// file sit there. Tests may point it elsewhere.
QString ProgramDirectory();
void SetProgramDirectory(const QString& dir);  // empty restores the default

// The folder of win.ini, system.ini and registry.ini: $VARNEL_WINDIR, else
// $XDG_CONFIG_HOME/varnel, else ~/.config/varnel. Created when missing.
QString ConfigFolder();
// The same folder's name, neither looked at nor created.
QString ConfigFolderName();

// Joins a file name to the program directory.
QString InProgramDirectory(const QString& fileName);

// Where the error log goes: the program directory when it is writable (a
// program run from its build or unpacked folder), else the user's state
// folder $XDG_STATE_HOME/varnel, else ~/.local/state/varnel (an installed
// program), created when missing.
QString ErrorLogFolder();

}  // namespace Paths
