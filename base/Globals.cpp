/*
 * Defines the shared state and gives it start values twice: once by the initialisers here, then by
 * ResetGlobals. kInitialised runs ResetGlobals during this file's static initialisation, and tests
 * and start-up may call it again.
 */
#include "base/Globals.h"

#include <limits>

bool gPortOpen = false;

bool gSimulationMode = false;
bool gLeaveSimulationPending = false;
bool gSimulateSwitching = false;

bool gBusy = false;
bool gAbortRequested = false;
bool gAbortableOperation = false;
bool gBoardResetting = false;
bool gLoadInProgress = false;
bool gDumpInProgress = false;
bool gAutoDetectCancelled = false;

bool gDataLoggingLiveActive = false;
bool gBoardCfgLiveActive = false;
bool gDiagnosticsLiveActive = false;
bool gStatusLiveActive = false;
bool gQMeasurementActive = false;
int16_t gSavedAveragingIndex = 0;
float gQStartTime = 0;
DiagnosticsRun gDiagnosticsRun;
int16_t gLiveOutputIndex = 0;
int16_t gActivityFrame = 0;
float gLastTickTime = 0;
std::array<int16_t, 13> gLiveRegister{};
std::array<int16_t, 13> gLiveUnitsRegister{};
int16_t gGraphPoints = 100;
int16_t gOutVariableRegister[5][4] = {};
QString gOutVariableName[5][4];
float gOut4mAValue[4][4] = {};
float gOut20mAValue[4][4] = {};

int16_t gOutputVariableCode[5] = {};
int16_t gOutputUnitsRegister[5] = {};
int16_t gOutputUnitsValue[5] = {};
int16_t gAlarmCoverage = 0;
bool gAlarmCoverageRead = false;
int16_t gSpecialFunctionType = 0;
int16_t gBoardCfgWidth = 0;
int16_t gBoardCfgHeight = 0;

int16_t gSuppressEvents = 0;
bool gEntryHandled = false;
bool gBrowseCancelled = false;
bool gBoardCfgMinimised = false;
int16_t gProgressCount = 0;
int16_t gProgressTotal = 0;
int16_t gModbusErrorCount = 0;

float gLastAlarmCheckTime = 0;
int32_t gLastSystemAlarmBits = 0;
int16_t gLockSeenSlave = 0;
int32_t gLastBaseboardStatus = 0;

bool gEngineerStatus = false;
bool gScreenSaverConfigured = false;
bool gScreenSaverEnabled = false;
QString gScreenSaverFile;
QString gErrorLogPath;
QString gHelpFilePath;

namespace {
// Defined after every global in this file, so under in-order initialisation the QStrings already
// exist when ResetGlobals clears them.
const bool kInitialised = [] {
  ResetGlobals();
  return true;
}();
}

void ResetGlobals() {
  gPortOpen = false;
  gSimulationMode = gLeaveSimulationPending = gSimulateSwitching = false;
  // This is the same call that start-up repeats, so both lower one set of flags.
  ResetOperationFlags();
  gDataLoggingLiveActive = gBoardCfgLiveActive = gDiagnosticsLiveActive = false;
  gStatusLiveActive = gQMeasurementActive = false;
  gSavedAveragingIndex = gLiveOutputIndex = gActivityFrame = 0;
  gLastTickTime = 0;
  gQStartTime = 0;
  gDiagnosticsRun = {};
  // Slots 4 to 12 keep -1. Slots 0 to 3 get registers 257 to 260, paired by index with units
  // registers 3, 4, 5 and 8.
  gLiveRegister.fill(-1);
  gLiveUnitsRegister.fill(-1);
  const int16_t liveRegisters[4] = {257, 258, 259, 260};
  const int16_t liveUnits[4] = {3, 4, 5, 8};
  for (int i = 0; i < 4; ++i) {
    gLiveRegister[i] = liveRegisters[i];
    gLiveUnitsRegister[i] = liveUnits[i];
  }
  // Matches gGraphPoints' initialiser, so a reset restores the 100-point graph.
  gGraphPoints = 100;
  // One pass covers the 5 by 4 tables. The mA tables have only sets 0 to 3, so s < 4 keeps their
  // index in range.
  for (int s = 0; s < 5; ++s)
    for (int o = 0; o < 4; ++o) {
      gOutVariableRegister[s][o] = 0;
      gOutVariableName[s][o].clear();
      if (s < 4) gOut4mAValue[s][o] = gOut20mAValue[s][o] = 0;
    }
  for (int i = 0; i < 5; ++i) gOutputVariableCode[i] = gOutputUnitsRegister[i] = gOutputUnitsValue[i] = 0;
  gAlarmCoverage = gSpecialFunctionType = 0;
  gAlarmCoverageRead = false;
  gBoardCfgWidth = gBoardCfgHeight = 0;
  gSuppressEvents = 0;
  gEntryHandled = gBrowseCancelled = gBoardCfgMinimised = false;
  gProgressCount = gProgressTotal = 0;
  gModbusErrorCount = 0;
  gLastAlarmCheckTime = 0;
  gLastSystemAlarmBits = 0;
  gLockSeenSlave = 0;
  gLastBaseboardStatus = 0;
  gEngineerStatus = gScreenSaverConfigured = gScreenSaverEnabled = false;
  gScreenSaverFile.clear();
  // With the path empty, LogError and ClearErrorLog return without touching a file until a path is
  // set again.
  gErrorLogPath.clear();
  gHelpFilePath.clear();
}

void ResetOperationFlags() {
  gBusy = gAbortRequested = gAbortableOperation = gBoardResetting = false;
  gLoadInProgress = gDumpInProgress = gAutoDetectCancelled = false;
}

// Stops at 32767, so the signed count never overflows.
void CountModbusError() {
  if (gModbusErrorCount < std::numeric_limits<int16_t>::max()) ++gModbusErrorCount;
}
