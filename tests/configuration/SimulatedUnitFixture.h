#pragma once
// The shipped register database answering in simulation for a chosen unit,
// with an open port and slave 1 selected, and scripted dialogs.
#include "base/Globals.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/ConnectionSequence.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"

class SimulatedUnitTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    db().SetSimulationMode(true);
    gSimulationMode = true;
    gPortOpen = true;
    Unit(kUnitLegacy);
  }
  void TearDown() override {
    db().Init();
    IsolatedTest::TearDown();
  }
  static CDatabase& db() { return gDatabase(); }

  // The unit type, whether a Veltrix unit has a second analogue output, and
  // whether a legacy unit has a HART board (the cached state the windows use).
  static void Unit(int32_t unitType, bool secondOutput = false, bool hart = false) {
    gConnectedUnit().SetUnitType(unitType);
    gConnectedUnit().SetSoftwareVersion(150);
    db().SetAOUT2PWMsValid(secondOutput);
    db().SetSimValueDirect(256, QVariant::fromValue<int32_t>(hart ? 32 : 0));
    IsHARTBoardFitted(1, true);
  }
  static void Sim(int16_t reg, const QVariant& value) { db().SetSimValueDirect(reg, value); }
  static void Sim(int16_t reg, int32_t value) { db().SetSimValueDirect(reg, QVariant::fromValue<int32_t>(value)); }

  ScriptedDialogs dialogs;
};
