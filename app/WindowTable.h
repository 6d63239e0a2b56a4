#pragma once
#include "windows/WindowTable.h"

namespace WindowTable {

// Installs the program's windows, one row each, as the window table.
void InstallProgramWindows();

}  // namespace WindowTable
