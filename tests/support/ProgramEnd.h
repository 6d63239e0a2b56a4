#pragma once
#include "base/ProcessEnd.h"

// Thrown instead of ending the process while a ProgramEndCatcher is alive.
struct ProgramEnded {
  int code;
};

// Turns EndProgramNow into a ProgramEnded exception, so a test sees the end
// of the program without dying. Call the code under test directly, never
// through a Qt event handler: the exception must not cross Qt's event loop.
class ProgramEndCatcher {
 public:
  ProgramEndCatcher() {
    ProcessEnd::SetEnder([](int code) { throw ProgramEnded{code}; });
  }
  ~ProgramEndCatcher() { ProcessEnd::SetEnder(nullptr); }
  ProgramEndCatcher(const ProgramEndCatcher&) = delete;
  ProgramEndCatcher& operator=(const ProgramEndCatcher&) = delete;
};
