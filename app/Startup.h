#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

// The program's start-up routine: everything that happens before the event
// loop runs. It either returns with the main window shown or ends the
// process (conversion mode, a second instance, a fatal start-up failure).
namespace Startup {

struct Options {
  // The splash window stays up at least this long.
  qint64 splashMinimumMs = 3000;
  // Told the name of each step as it begins (tests record the order).
  std::function<void(const QString& step)> observer;
};

// The defaults; the environment variable VARNEL_SPLASH_MS (milliseconds)
// shortens the splash for development and for tests that run the program.
Options DefaultOptions();

void Main(const Options& options = DefaultOptions());

// The single steps, in the order Main runs them.

// Shows the support library's message, logs it and answers False when the
// library is missing or older than version 5.00.
bool SupportLibraryUsable();
// The screen-saver state from the SYSTEM.INI stand-in, with the main
// window's screen-saver menu items ticked to match.
void ReadScreenSaverState();
// Disabled text is drawn light grey (192, 192, 192) in every window.
void SetGreyTextColour();
// The shared globals that the program starts from.
void SetStartValues();
// Creates the device and tool windows without showing them.
void LoadAllForms();
// Processes window events until minimumMs have passed since t0Ms (both on
// the monotonic clock, so a wait across midnight is not cut short).
void WaitForSplash(qint64 t0Ms, qint64 minimumMs);

// Restores and raises the main window when a later start asks for it.
void BringMainWindowForward();

}  // namespace Startup
