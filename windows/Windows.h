#pragma once
#include <QPointer>
#include <QWidget>

// Every window exists at most once. Window<T>() creates it on first use and
// again after the user closed it from its title bar (a window deletes itself
// on close; hiding keeps it). Do not keep the reference across window events:
// ask again, or hold a QPointer.
namespace Windows {

template <class W>
QPointer<W>& Slot() {
  static QPointer<W> slot;
  return slot;
}

// Remembers a created window for DestroyAll, and gives it to the owner: a
// window made after the owner is owned by it (it stays above the owner and
// has no task-bar entry of its own).
void Track(QWidget* window);

// Whether the window was created through Window<T>().
bool Tracked(const QWidget* window);

// The main window names itself the owner of the windows made after it.
void SetOwner(QWidget* owner);
QWidget* Owner();

// Deletes every window created through Window<T>() (tests start each case
// with fresh windows).
void DestroyAll();

}  // namespace Windows

template <class W>
W& Window() {
  QPointer<W>& slot = Windows::Slot<W>();
  if (!slot) {
    W* window = new W;
    window->setAttribute(Qt::WA_DeleteOnClose);
    slot = window;
    Windows::Track(window);
  }
  return *slot;
}

// The window when it exists, else nullptr; never creates it.
template <class W>
W* ExistingWindow() {
  return Windows::Slot<W>().data();
}

// Whether the window exists and is shown; never creates it.
template <class W>
bool WindowVisible() {
  W* window = ExistingWindow<W>();
  return window && window->isVisible();
}
