#include "windows/OperationStop.h"

#include <QAbstractButton>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "base/Globals.h"
#include "windows/WindowsAtWork.h"

namespace {

struct Declared {
  QPointer<QAbstractButton> control;
  OperationStop::Declaration declaration;
};

std::vector<Declared>& declared() {
  static std::vector<Declared> controls;
  return controls;
}

bool& requested() {
  static bool stop = false;
  return stop;
}

// The user's own stop (requested() also holds for a pass whose window was closed).
bool& userStop() {
  static bool stop = false;
  return stop;
}

// The user's stop: the operation's transactions end too, unless the stop
// ends only a loop of it (the sweep's Cancel, after which the connection
// talks to what the sweep found).
void UserStops(bool stopsTransactions = true) {
  if (stopsTransactions) requested() = true;
  userStop() = true;
}

// gAbortRequested was set by the stop without a control, and is taken back
// when the operation ends (a later operation must not start stopped).
bool& abortSetByRequest() {
  static bool set = false;
  return set;
}

bool Usable(const QAbstractButton* control) { return control && control->isVisible() && control->isEnabled(); }

template <class AtWork>
const Declared* Find(const QObject* object, AtWork atWork) {
  for (const Declared& d : declared()) {
    if (d.control != object || !Usable(d.control)) continue;
    const bool stop = d.declaration.isStop ? d.declaration.isStop() : atWork(d.control->window());
    return stop ? &d : nullptr;
  }
  return nullptr;
}

}  // namespace

namespace OperationStop {

void DeclareControl(QAbstractButton* control, Declaration declaration) {
  std::erase_if(declared(), [](const Declared& d) { return d.control.isNull(); });
  const bool stopsTransactions = declaration.stopsTransactions;
  declared().push_back({control, std::move(declaration)});
  // Connected first, so that it holds before the control's own handler runs.
  QObject::connect(control, &QAbstractButton::clicked, control, [control, stopsTransactions] {
    if (Find(control, WindowsAtWork::AtWorkBeneath)) UserStops(stopsTransactions);
  });
}

QAbstractButton* ControlReceiving(const QObject* receiver) {
  for (const QObject* o = receiver; o; o = o->parent())
    if (const Declared* d = Find(o, WindowsAtWork::AtWorkBeneath)) return d->control;
  return nullptr;
}

QAbstractButton* ControlForClose(const QWidget* window) {
  const Declared* other = nullptr;
  for (const Declared& d : declared()) {
    if (!d.control || !d.declaration.pressedByClose || !Find(d.control, WindowsAtWork::AtWork)) continue;
    if (d.control->window() == window) return d.control;
    if (!other) other = &d;
  }
  return other && WindowsAtWork::AnyAtWork() ? other->control.data() : nullptr;
}

bool CloseIsNoStop(const QWidget* window) {
  return std::any_of(declared().begin(), declared().end(), [window](const Declared& d) {
    return d.control && d.control->window() == window && !d.declaration.pressedByClose;
  });
}

void Press(QAbstractButton* control) {
  for (const Declared& d : declared())
    if (d.control == control) UserStops(d.declaration.stopsTransactions);
  control->click();
}

void Request() {
  UserStops();
  if (!gAbortRequested) abortSetByRequest() = true;
  gAbortRequested = true;
}

void StopTransactions() { requested() = true; }

bool Requested() { return requested(); }

bool Stopping() { return userStop() && WindowsAtWork::AnyAtWork(); }

void OperationEnded() {
  requested() = false;
  userStop() = false;
  if (std::exchange(abortSetByRequest(), false)) gAbortRequested = false;
}

}  // namespace OperationStop
