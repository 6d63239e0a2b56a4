#pragma once
// The decisions and device traffic of the verification window: the fix check
// boxes and register 22, the fixed values typed into the value boxes, the
// activation that brings the boxes in line with the unit, and the closing
// write that clears every fix.
#include <QString>
#include <cstdint>
#include <optional>

class VerifyReadingsView;

namespace Verification {

constexpr int kPages = 6;
constexpr int kAirCheckPage = 5;
constexpr int kDesignPage = 4;
constexpr int kTemperatureBoxes = 4;  // one on each of pages 0 to 3
constexpr int kPressureBoxes = 2;     // on pages 0 and 1

// The readings a page refreshes when it is chosen (the air check page has its
// own computation and no mask).
int32_t PageMask(int page);

enum class Fix { LineDensity, BaseDensity, Temperature, TimePeriod, Q, Viscosity };

// The readings a fix (its check box or its value box) refreshes; `index` is
// the page of a temperature box.
int32_t FixMask(Fix fix, int index = 0);

// A check box click: asks for the slave address (its messages show), then
// sets or clears the fix's bit in register 22 (the viscosity box works on the
// kinematic bit 0x80 while register 403 holds 290, on 0x40 otherwise) and
// writes the word back. False when register 22 could not be read: nothing is
// written and the box goes back.
bool ClickFix(Fix fix, bool ticked);

// What an Enter in a value box did.
enum class Entry {
  Ignored,      // no tick, or an empty box: nothing written, no refresh
  FormatError,  // "Format Error" shown; the box takes the focus back
  Written,      // the value written and the readings of the mask refreshed
};
// The Enter key in a value box. `fixTicked` is the state of the box's check
// box (pressure boxes have none: pass true). The window that calls holds
// gBusy meanwhile.
Entry EnterValue(Fix fix, int index, const QString& text, bool fixTicked, VerifyReadingsView& view);
Entry EnterPressure(int index, const QString& text, VerifyReadingsView& view);

// The referred-viscosity source of register 403 as the window shows it.
enum class ViscositySource { SwitchedOff, Dynamic, Kinematic };

struct Activation {
  int16_t fixBits = 0;
  // Set on a viscometer only; other units leave page 4 as it is.
  std::optional<ViscositySource> source;
};
// Reads register 22 (and on a viscometer register 403) without message
// boxes. An unreadable register 22 gives `lastGoodBits`; a good read
// replaces it.
Activation Activate(int16_t& lastGoodBits);

// The bit of a fix check box by the fix bits' meaning.
int16_t FixBit(Fix fix, bool kinematic);

// OK and the title-bar close: with a slave address selected (asked without
// message boxes), register 22 is written with 0, which ends every fix and any
// Q request. Nothing is written otherwise.
void ClearAllFixes();

}  // namespace Verification
