#pragma once
// Input that arrives while a reply is awaited. The wait lets the windows
// paint, but a click or key press must not start a command in the middle of
// a transaction: it is held, and posted again the moment the wait ends, so
// it is acted on at once instead of lying in a queue until the next event.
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
