#pragma once
// The dump and load window's decisions, without the window: the checks of the
// file name, the questions before a dump or a load, the run of either with
// the operation flags around it, the OK button and the fitting to a unit.
#include <QString>
#include <cstdint>

#include "registertools/DumpDriver.h"
#include "registertools/RegisterLoadWindow.h"

// The name box lost the focus. `name` gets ".TXT" when its file name has no
// "." (the case the user typed is kept: file names are case-sensitive here).
// False, after the "General Error" box, when the file can be neither opened
// nor created: the focus goes back to the box. Nothing is checked while a
// dump or load runs, for an empty name or while gEntryHandled is set.
bool CheckFilenameOnLeave(QString& name);

// The name with ".TXT" appended when the file's own name holds no ".".
QString WithDefaultExtension(const QString& name);

// Whether the file can be used: an existing one opens for reading, a missing
// one can be created (and is removed again).
bool IsUsableFilename(const QString& name);

// The Dump button: false, with the focus to go to the name box, for an empty
// name (after its message) or when the user does not want an existing file
// overwritten. True: the dump ran.
bool DumpToFile(QString& name, DumpDriverWindow& window);

// The Load button's questions: false for an empty name (after its message,
// the focus to go to the name box). True with `go` false when the user
// answered No.
bool ConfirmLoad(const QString& name, bool& go);

// Runs the installed load with the flags set around it.
void LoadFromFile(QString& name, RegisterLoadWindow& window);

// The OK button with its caption: "ABORT" sets both stop flags and the window
// stays (false); any other caption clears gAbortRequested and the window is
// hidden (true).
bool OkPressed(const QString& caption);

// How the window fits its purpose and the unit.
struct DumpLoadState {
  bool loadFrameEnabled;     // fraLoadFromFile
  bool listControlsVisible;  // BtnSpecialList and BtnConfigureList
  bool selectFullOutput;     // BtnFullOutput selected
};
DumpLoadState DecideDumpLoadState(bool bForHealthCheck, int32_t unitType);
