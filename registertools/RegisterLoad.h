#pragma once
// Loads the raw part of a register dump file into the connected unit: every
// line is checked before anything is written, and only a value text that is
// exactly a value of its register is loaded. A file that is not a whole dump,
// or lines that will not be loaded, raise one question before the first
// write; one message at the end names every register not loaded and why.
// The registers are written in a fixed order (3, 4, 5, 8, 26 and 421 first,
// the rest ascending with the write-protected banks left alone, register 49
// last followed by the board's 10 s reset), with progress and ABORT on the
// dump window.
#include <QString>
#include <functional>

#include "registertools/RegisterLoadWindow.h"

// The board-reset notice (message, title): returns when the user closes it
// or after 10 s; window events run meanwhile.
using BoardResetNotice = std::function<void(const QString& message, const QString& title)>;

// The caller has asked for confirmation, set gBusy and gLoadInProgress and
// cleared gDumpLoadCancelled. The notice is the error window's unless given.
void LoadRegisterDump(QString& strFilespec, RegisterLoadWindow& window);
void LoadRegisterDump(const QString& strFilespec, RegisterLoadWindow& window, const BoardResetNotice& showNotice);
