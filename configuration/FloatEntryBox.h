#pragma once
#include <cstdint>
#include <functional>

class EntryFilter;
class QLineEdit;

// Wires a float entry box of a configuration window (FloatEntry.h): the key
// rule; Enter commits; a focus loss commits only after an entry error has been
// passed over (gEntryHandled) and only what the user edited. An accepted
// entry is shown re-formatted by `formatCode`, then `write` gets the value
// that text holds. After Enter the entry stays marked as the user's, so
// leaving the box writes it once more; a refused entry keeps the focus.
// Returns the box's filter, a child of the box.
EntryFilter* WireFloatEntryBox(QLineEdit* box, int16_t formatCode, std::function<void(double)> write);

// The commit itself (Enter): true when the entry was accepted and written.
bool CommitFloatEntryBox(QLineEdit* box, int16_t formatCode, const std::function<void(double)>& write);
