#include "windows/WindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QMainWindow>
#include <QScreen>

#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "platform/Help.h"
#include "platform/forms/Placement.h"
#include "windows/MainWindow.h"
#include "windows/SideBars.h"
#include "windows/WindowTable.h"

namespace {

void (*endDiagnosticsSession)() = nullptr;

QWidget* mainWidget() {
  MainWindow* main = MainWindow::Existing();
  return main ? main->Widget() : nullptr;
}

// The tool window with that short name when it exists and is shown.
QWidget* visibleToolWindow(const QString& shortName) {
  QWidget* window = ExistingToolWindow(shortName);
  return window && window->isVisible() ? window : nullptr;
}

// Presses the OK of the tool window with that short name, if it has one and exists.
void pressOk(const QString& shortName) {
  const WindowTable::Row* row = WindowTable::ByShortName(shortName);
  if (row && row->pressOk) row->pressOk();
}

// Centres its window on the main window at the first showing that finds the
// main window on screen, then removes itself.
class FirstShowingCentre : public QObject {
 public:
  explicit FirstShowingCentre(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      const QWidget* main = mainWidget();
      if (main && main->isVisible()) {
        CentreOver(window_, main);
        window_->removeEventFilter(this);
        deleteLater();
      }
    }
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

const QStringList& ToolWindowShortNames() {
  // Gathered once the window table is installed.
  static QStringList names;
  if (names.isEmpty())
    for (const WindowTable::Row* row : WindowTable::ClosableWindows()) names << row->shortName;
  return names;
}

QWidget* ExistingToolWindow(const QString& shortName) {
  const WindowTable::Row* row = WindowTable::ByShortName(shortName);
  return row ? row->existing() : nullptr;
}

void PressButton(QAbstractButton* button) {
  if (!button) return;
  button->setFocus();
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void SetDiagnosticsSessionEnd(void (*end)()) { endDiagnosticsSession = end; }

void HideOtherForms(const QString& keep) {
  // Set while the windows go (their live views end), and given back after:
  // a stop given before stays given.
  const bool abortWas = gAbortRequested;
  gAbortRequested = true;
  // Whoever closes the diagnostics, the unit gets its averaging back while it
  // is still the one addressed.
  if (keep != QLatin1String("Diagnostics") && endDiagnosticsSession) endDiagnosticsSession();
  // The verification window's OK ends its live view and returns to the
  // diagnostics window: it is pressed once, however many steps ask for it,
  // and a diagnostics window hidden here stays hidden afterwards.
  bool verifyPressed = false;
  auto pressVerifyOK = [&] {
    if (verifyPressed) return;
    verifyPressed = true;
    pressOk(QStringLiteral("Verify"));
  };

  for (const WindowTable::Row* row : WindowTable::ClosableWindows()) {
    const QString& name = row->shortName;
    if (name == keep) continue;
    QWidget* window = row->existing();
    if (!window || !window->isVisible()) continue;
    if (name == u"BoardCfg" || name == u"DynamicBoardCfg") {
      gBoardCfgLiveActive = false;
      gBoardCfgMinimised = false;
      ToolLiveViewRun().End();
      window->hide();
    } else if (name == u"LiveDisp") {
      gDataLoggingLiveActive = false;
      if (row->pressOk) row->pressOk();  // its OK stops the live display and hides the window
    } else if (name == u"Diagnostics") {
      gDiagnosticsLiveActive = false;
      gStatusLiveActive = false;
      gQMeasurementActive = false;
      ToolLiveViewRun().End();
      if (visibleToolWindow(QStringLiteral("Verify"))) pressVerifyOK();
      window->hide();
    } else if (name == u"Verify") {
      pressVerifyOK();
    } else {
      window->hide();
    }
  }
  if (verifyPressed && keep != QLatin1String("Diagnostics")) {
    // Queued behind the press, so it runs after the OK handler has shown the window.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          if (QWidget* diagnostics = ExistingToolWindow(QStringLiteral("Diagnostics"))) diagnostics->hide();
        },
        Qt::QueuedConnection);
  }
  gAbortRequested = abortWas;
}

void ShowAndRepaint(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
  window.repaint();
}

void ShowUnitOnNewWindow(QWidget* window) {
  const WindowTable::Row* row = WindowTable::ByObjectName(QString::fromLatin1(window->metaObject()->className()));
  if (row && row->sideBar) ShowUnitTypeOnNewSideBar(*row->sideBar());
}

void SetUpNewWindow(QWidget* window) {
  ShowUnitOnNewWindow(window);
  KeepOnScreenWhenShown(window);
}

void CentreFormOverMain(QWidget* window) {
  const QWidget* main = mainWidget();
  if (!window || !main) return;
  const QRect m = main->frameGeometry();
  QRect w = window->frameGeometry();
  w.moveTopLeft(QPoint(m.left() + (m.width() - w.width()) / 2, m.top() + m.height() - w.height()));
  const QScreen* screen = main->screen();
  window->move(KeptOnScreen(w, screen ? screen->availableGeometry() : QRect()));
}

void CentreOnMainAtFirstShowing(QWidget* window) {
  if (window) new FirstShowingCentre(window);
}

bool GetEngineerStatus() { return gEngineerStatus; }

void SetEngineerStatus(bool on) { gEngineerStatus = on; }

void ShowHelpContents(QWidget*) {
  Help::WinHelp(mainWidget(), gHelpFilePath, Help::HELP_CONTENTS, 0);
}
