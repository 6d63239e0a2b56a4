#include "app/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

void EndProgramNow(int code) {
  // The error log is opened and closed per line, so flushing the C streams is
  // all that is left to do before leaving without running the shutdown sequence.
  std::fflush(nullptr);
  std::_Exit(code);
}
