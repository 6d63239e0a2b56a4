/*
 * Keeps process-wide state for created windows: the owner, a list of guarded pointers to tracked
 * windows, and an optional hook called for each new one. Track hands a parentless window to the
 * owner, prunes dead entries, then calls the hook.
 */
#include "windows/Windows.h"

#include <algorithm>
#include <vector>

#include "windows/NewWindowHook.h"

namespace {
std::vector<QPointer<QWidget>>& created() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}
QPointer<QWidget>& owner() {
  static QPointer<QWidget> window;
  return window;
}
void (*&newWindowHook())(QWidget*) {
  static void (*hook)(QWidget*) = nullptr;
  return hook;
}
}  // namespace

namespace Windows {

void SetOwner(QWidget* window) { owner() = window; }

QWidget* Owner() { return owner(); }

void SetNewWindowHook(void (*hook)(QWidget* window)) { newWindowHook() = hook; }

void Track(QWidget* window) {
  // Adding Qt::Window keeps the window top-level instead of embedding it in the owner.
  if (QWidget* main = owner(); main && window != main && !window->parentWidget())
    window->setParent(main, window->windowFlags() | Qt::Window);
  auto& windows = created();
  // A QPointer turns null when its window is deleted, so pruning stops the list growing.
  std::erase_if(windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  windows.emplace_back(window);
  if (newWindowHook()) newWindowHook()(window);
}

bool Tracked(const QWidget* window) {
  return std::any_of(created().begin(), created().end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

void DestroyAll() {
  std::vector<QPointer<QWidget>> windows;
  // Swapping first means deletions that reach Track or Tracked never touch the list being
  // iterated.
  windows.swap(created());
  // A child deleted with its owner is already null here, and deleting null does nothing.
  for (const QPointer<QWidget>& w : windows) delete w.data();
}

}  // namespace Windows
