#pragma once
#include <QString>
#include <cstdint>

class QAbstractButton;
class QWidget;

// Services that every window of the program leans on.

// Hides every visible tool window except the one with the given short name
// ("Comms", "BoardCfg", "LiveDisp", ...; a name that matches none hides them
// all) and ends the live views of those it hides. The live display and the
// verification window are ended by a queued press of their OK buttons, which
// runs after the caller has returned to the event loop. Hidden windows are
// left alone, and no window is created.
void HideOtherForms(const QString& keep);

// What HideOtherForms calls first, unless it keeps the diagnostics window:
// the end of a diagnostics session, which gives the unit its averaging back
// while it is still the one addressed. The diagnostics lie above the window
// services, so start-up installs it.
void SetDiagnosticsSessionEnd(void (*end)());

// The short names HideOtherForms knows, in the order it visits them.
const QStringList& ToolWindowShortNames();

// The tool window with that short name if it exists, else nullptr.
QWidget* ExistingToolWindow(const QString& shortName);

// Shows a tool window modeless; one that is open already comes to the front.
void ShowAndRepaint(QWidget& window);

// A queued button press: the button takes the focus and its click runs once
// the program next processes events. Nothing happens if the button is gone by then.
void PressButton(QAbstractButton* button);

// Gives a window made later (the first time, or again after a title-bar
// close) the unit-type side bar that the other device windows show.
void ShowUnitOnNewWindow(QWidget* window);

// What every window gets when it is made: the unit on its side bar, and a
// place wholly inside the screen's available area, frame included, each time
// it opens (where it is put when it fits there, else moved up or left).
void SetUpNewWindow(QWidget* window);

// Puts the window horizontally centred over the main window with its bottom
// edge on the main window's bottom edge, moved up or left where that runs
// past the screen's edge.
void CentreFormOverMain(QWidget* window);

// A window designed to start centred on its owner, the main window: the
// first time it shows while the main window is on screen it opens centred on
// the main window, inside the screen; later it stays where the user put it.
void CentreOnMainAtFirstShowing(QWidget* window);

bool GetEngineerStatus();
void SetEngineerStatus(bool on);

// Opens the help contents (F1).
void ShowHelpContents(QWidget* caller = nullptr);
