#pragma once
// Input that arrives while a reply is awaited. The wait lets the windows
// paint, but a click or key press must not start a command in the middle of
// a transaction: it is held, and delivered at the event loop's next turn
// once the wait ends, in order, each key and click with the window it was
// given to active as it was then (a key pressed in one window, then a click
// on another, reach the first window's box and shortcuts, then the second),
// so it is acted on at once instead of lying in a queue until the next event.
// Input for a window closed meanwhile goes with the window.
// The running operation's stop control (windows/OperationStop) is the one
// exception: its press is acted on at once, and the transaction stops.
// Once the user has stopped the running operation, input is held until the
// operation has ended (a launcher clicked meanwhile then opens its window):
// no command runs inside a stopping operation, where it could take the stop
// back or have every request of its own cut.
class CCommsManager;

// Installs the comms manager's reply-wait hooks: window events are let
// through between the slices of a wait, user input held until it ends.
void InstallHeldInput(CCommsManager& comms);

// Input was held and has not been acted on yet: the main window's passes
// let it act before their next request.
bool HeldInputWaiting();
