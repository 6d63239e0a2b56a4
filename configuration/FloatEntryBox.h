#pragma once
#include <cstdint>
#include <functional>

#include "configuration/FloatEntry.h"
#include "platform/forms/EntryFilter.h"

class QLineEdit;

// Wires a number box of a configuration or referral window with its key
// rule. Enter, and a real focus loss, commit the box's text only when the
// user changed it since code filled the box or its entry was last written:
// tabbing through a window, or leaving a box as it was filled from the unit,
// writes nothing, and an entry is written once. After a refusal the box takes
// the focus back (gEntryHandled is set until the next focus loss), and
// leaving it with the refused text says nothing more and shows the unit's
// value again, as a reverted entry does at once.
// Returns the box's filter, a child of the box.
EntryFilter* WireNumberBox(QLineEdit* box, EntryFilter::KeyPress key, std::function<EntryOutcome()> commit);

// Puts a number read from the unit into a box: its text, and the unit's value
// that later entries are compared with.
void ShowNumber(QLineEdit* box, const ShownNumber& number);

// A value box of the configuration windows (float key rule, ValueEntryMessages):
// an accepted entry is written as typed, then shown formatted by
// `formatCode` as a read of the unit would show it.
EntryFilter* WireFloatEntryBox(QLineEdit* box, int16_t formatCode, std::function<void(double)> write);
