#pragma once
// The program's shared state. Everything here lives on the GUI thread; the
// flags are how foreground operations, live views and the background timer
// keep out of each other's way while long operations process window events.
#include <QString>
#include <array>
#include <cstdint>

#include "base/Codes.h"
#include "base/Services.h"

// Errors of the selected-slave-address query. Both are negative so that a
// caller's "below 1" test catches them.
constexpr int16_t kSlaveErrPortNotOpen = static_cast<int16_t>(0x8000);
constexpr int16_t kSlaveErrInvalidAddress = static_cast<int16_t>(0xA000);

// gSuppressEvents bits.
constexpr int16_t kSuppressCodeChange = 0x4;
constexpr int16_t kSuppressRegEditSearch = 0x8;
constexpr int16_t kSuppressLiveLoading = 0x10;

// The port's state behind IsPortOpen(); the unit itself is device/ConnectedUnit.
extern bool gPortOpen;

// Simulation.
extern bool gSimulationMode;
extern bool gLeaveSimulationPending;
extern bool gSimulateSwitching;

// Foreground operations and stop requests.
extern bool gBusy;
extern bool gAbortRequested;
extern bool gAbortableOperation;
extern bool gBoardResetting;
extern bool gLoadInProgress;
extern bool gDumpInProgress;
extern bool gAutoDetectCancelled;

// Live views.
extern bool gDataLoggingLiveActive;
extern bool gBoardCfgLiveActive;
extern bool gDiagnosticsLiveActive;
extern bool gStatusLiveActive;
extern bool gQMeasurementActive;
extern int16_t gSavedAveragingIndex;
extern float gQStartTime;
// The diagnostics run on one device (live/DiagnosticsSession): whether one is
// on, whether register 9 was read at its start, and the unit it started on.
struct DiagnosticsRun {
  bool running = false;
  bool averagingSaved = false;
  bool simulation = false;
  uint32_t portOpening = 0;
  uint8_t slave = 0;
  int32_t serial = 0;
};
extern DiagnosticsRun gDiagnosticsRun;
extern int16_t gLiveOutputIndex;
extern int16_t gActivityFrame;
extern float gLastTickTime;
extern std::array<int16_t, 13> gLiveRegister;
extern std::array<int16_t, 13> gLiveUnitsRegister;
extern int16_t gGraphPoints;
// Live output tables, [table set][output 0..3]: sets 0 to 2 are the live
// display's rows, 3 the configuration windows (set 4 of the first two is spare).
extern int16_t gOutVariableRegister[5][4];
extern QString gOutVariableName[5][4];
extern float gOut4mAValue[4][4];
extern float gOut20mAValue[4][4];

// Configured outputs, by output index (0 to 2 the analogue outputs, 3 the
// user-defined alarm range; 4 spare): the option value of the output's
// variable, the units register found for it and the option value of its units.
extern int16_t gOutputVariableCode[5];
extern int16_t gOutputUnitsRegister[5];
extern int16_t gOutputUnitsValue[5];
// The alarm coverage word (low 16 bits of register 29; bit values 1, 2, 4
// analogue outputs 1 to 3, 8 general, 0x10 user-defined range) and whether it
// was read from the connected unit: only a word read from this unit is
// changed and written back.
extern int16_t gAlarmCoverage;
extern bool gAlarmCoverageRead;
// The unit's special-function type (register 6, low 16 bits).
extern int16_t gSpecialFunctionType;
// The board configuration window's designed outer size in twips.
extern int16_t gBoardCfgWidth;
extern int16_t gBoardCfgHeight;

// User-interface flags.
extern int16_t gSuppressEvents;
extern bool gEntryHandled;
extern bool gBrowseCancelled;
extern bool gBoardCfgMinimised;
extern int16_t gProgressCount;
extern int16_t gProgressTotal;
extern int16_t gModbusErrorCount;

// Background checks.
extern float gLastAlarmCheckTime;
extern int32_t gLastSystemAlarmBits;
extern int16_t gLockSeenSlave;
extern int32_t gLastBaseboardStatus;

// Settings and paths.
extern bool gEngineerStatus;
extern bool gScreenSaverConfigured;
extern bool gScreenSaverEnabled;
extern QString gScreenSaverFile;
extern QString gErrorLogPath;
extern QString gHelpFilePath;

// Puts every global back to its start value (process start; tests).
void ResetGlobals();
// Lowers the foreground-operation flags and stop requests, the part of
// ResetGlobals the program's start-up repeats. Apart from this, only their
// guards (base/ScopeGuards.h) write gBusy, gAbortableOperation,
// gBoardResetting, gLoadInProgress and gDumpInProgress.
void ResetOperationFlags();

// Counts one failed register transaction; stays at 32767 rather than wrapping.
void CountModbusError();
