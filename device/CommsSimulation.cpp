#include "app/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"

// What the comms manager asks of the register database in simulation mode.

bool CCommsManager::SimulationMode() const { return gSimulationMode; }

int32_t CCommsManager::SimulatedRegister(int16_t) { return 0; }
