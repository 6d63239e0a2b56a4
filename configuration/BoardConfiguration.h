#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "base/BoardResetWait.h"

// The decisions of the board configuration window, without its widgets.

// What the window shows for the connected unit (its type, its family, the
// cached HART-board state and the main window's menu rule).
struct BoardCfgFit {
  int16_t outputs = 1;                      // analogue outputs of the unit
  std::array<bool, 3> outputShown{};        // output 1 always; 3 only with a HART board
  int16_t lastShownOutput = 0;              // the back panel ends at its 20 mA box
  bool legacyGroups = false;                // pulse output and alarm coverage
  bool viscosityReferral = false;           // the viscosity-referral group
  bool matrixAndSpecialFunction = true;     // hidden on unit type 5
  bool fillAlarmState = false;              // the alarm window's untriggered-level list
};
BoardCfgFit FitBoardCfgToUnit(bool hartBoardFitted);

// Writes the pulse output mode (register 13): 1 frequency, 0 alarms.
void WritePulseOutputMode(bool frequency);

// The density referral switch (register 49 bit 0: 1 API, 0 matrix) with the
// board's reset: holds gBoardResetting throughout; writes the register read
// with bit 0 changed (nothing when the read fails), shows the notice through
// `showNotice` (message, title; it returns when closed or after 10 s), then
// waits without yielding until 10 s of the time of day have passed since just
// before the notice, and runs `afterReset`.
struct ReferralSwitchSeams {
  std::function<void(const QString& message, const QString& title)> showNotice;
  std::function<void()> afterReset;
};
void SwitchDensityReferral(bool api, const ReferralSwitchSeams& seams);
