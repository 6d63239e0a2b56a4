/*
 * Keeps guarded pointers to created windows so every one still alive can be deleted at once; Track
 * prunes pointers Qt has already nulled before adding.
 */
#include "base/Windows.h"

#include <vector>

namespace {
std::vector<QPointer<QWidget>>& created() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}
}  // namespace

namespace Windows {

void Track(QWidget* window) {
  auto& windows = created();
  std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  windows.emplace_back(window);
}

void DestroyAll() {
  std::vector<QPointer<QWidget>> windows;
  // The swap empties the registry first, so a window tracked while these deletions run goes into a
  // fresh list.
  windows.swap(created());
  // A window already gone, perhaps deleted with its parent earlier in this loop, reads as null
  // here, and deleting null does nothing.
  for (const QPointer<QWidget>& w : windows) delete w.data();
}

}  // namespace Windows
