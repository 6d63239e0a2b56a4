#pragma once
#include <functional>

class QFileDevice;

// Ends the process at once: the program's open files are flushed and closed,
// then the process exits without closing any window, so no close handler
// (and no exit question) runs again. Used on "Yes" to the exit question and
// by the fatal start-up paths.
[[noreturn]] void EndProgramNow(int code = 0);

namespace ProcessEnd {

// Files that must keep their content when the process ends at once (live
// logs, dumps). The file is dropped from the list when it is destroyed.
void TrackOpenFile(QFileDevice* file);

// Flushes and closes every tracked file that is still open.
void FlushOpenFiles();

// What actually ends the process; by default _exit. Tests install an ender
// that throws, so they observe the end without dying. An ender that returns
// falls back to _exit. nullptr restores the default.
using Ender = std::function<void(int code)>;
void SetEnder(Ender ender);

}  // namespace ProcessEnd
