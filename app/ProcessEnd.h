#pragma once

// Ends the process at once: the program's open files are flushed and closed
// first, and no window close event runs (which would ask the exit question
// again).
[[noreturn]] void EndProgramNow(int code = 0);
