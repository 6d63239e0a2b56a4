/*
 * Holds the single AbortableRun that both tool live views share.
 */
#include "base/ScopeGuards.h"

AbortableRun& ToolLiveViewRun() {
  static AbortableRun run;
  return run;
}
