#pragma once
#include <QtGlobal>

// Processes window events for `ms` of the Clock's time, sleeping in the event
// loop between them instead of spinning: a waiting program costs next to no
// processor time, and its windows stay usable.
void WaitInEventLoop(qint64 ms);
