/*
 * Filters key, mouse-move and show events for the whole application and applies the tool windows'
 * convention, judged by the object name of the event's top-level window. Which windows follow the
 * keys, and which follow only the mouse, comes from the window table's flags, gathered into two
 * lists on first use. FollowsMouse is true for every key-following window as well. Each list is
 * gathered again on every call that finds it empty, so calls made before the table's rows exist
 * are not fixed.
 */
#include "app/ToolWindowConvention.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "app/FrmAbout.h"
#include "app/FrmVNLmain.h"
#include "app/WindowTable.h"
#include "windows/WindowServices.h"
#include "windows/Windows.h"

namespace {

// Asked on every key and mouse event: gathered once the window table is installed.
const QStringList& namesWhere(QStringList& names, bool WindowTable::Row::*flag) {
  // An empty list is gathered again on each call, so a table with no flagged rows is scanned on
  // every event.
  if (names.isEmpty())
    for (const WindowTable::Row& r : WindowTable::Rows())
      if (r.*flag) names << r.objectName;
  return names;
}

const QStringList& keyWindows() {
  static QStringList names;
  return namesWhere(names, &WindowTable::Row::followsKeys);
}

const QStringList& mouseOnlyWindows() {
  static QStringList names;
  return namesWhere(names, &WindowTable::Row::followsMouseOnly);
}

QPointer<ToolWindowConvention> gInstalled;

}  // namespace

ToolWindowConvention::ToolWindowConvention(QObject* parent) : QObject(parent) {}

void ToolWindowConvention::Install() {
  // A second call does nothing while the first instance lives; the QPointer becomes null if the
  // application deletes its child.
  if (gInstalled) return;
  gInstalled = new ToolWindowConvention(qApp);
  qApp->installEventFilter(gInstalled);
}

bool ToolWindowConvention::FollowsKeys(const QString& windowName) { return keyWindows().contains(windowName); }

bool ToolWindowConvention::FollowsMouse(const QString& windowName) {
  return FollowsKeys(windowName) || mouseOnlyWindows().contains(windowName);
}

bool ToolWindowConvention::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Returning false lets every other event type reach its receiver untouched.
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove &&
      type != QEvent::Show)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // The filter sees events for every child widget, so the rule is judged by the top-level window's
  // name.
  QWidget* window = widget->window();
  const QString name = window->objectName();

  if (type == QEvent::Show) {
    // The window's surface must report the pointer without a pressed button.
    if (widget == window && FollowsMouse(name)) window->setMouseTracking(true);
    return false;
  }
  if (type == QEvent::MouseMove) {
    // Only moves over the window's own surface count, not moves reported to its child widgets.
    if (widget == window && FollowsMouse(name))
      if (FrmVNLmain* main = ExistingWindow<FrmVNLmain>()) main->SetStatusText(QStringLiteral("   "));
    return false;
  }
  if (!FollowsKeys(name)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Returning true keeps the Alt press from the tool window itself; auto-repeated presses fall
  // through and reach it.
  if (type == QEvent::KeyPress && key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
    if (FrmVNLmain* main = ExistingWindow<FrmVNLmain>()) {
      main->activateWindow();
      main->setFocus();
      QMetaObject::invokeMethod(main, &FrmVNLmain::ActivateMenuBar, Qt::QueuedConnection);
    }
    return true;
  }
  // F1 and F12 act once, on release; their presses and repeats still reach the window.
  if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
    if (key->key() == Qt::Key_F1) {
      ShowHelpContents(window);
      return true;
    }
    if (key->key() == Qt::Key_F12) {
      ShowAbout();
      return true;
    }
  }
  return false;
}
