/*
 * Loads the shipped register database from the program directory and initialises the comms manager
 * before each test. The helpers choose the unit type and version, switch simulation on in both the
 * global flag and the database, and pin one simulated register to a fixed value. TearDown switches
 * simulation off and re-initialises the database, so locations replaced by SimExact do not reach
 * later tests.
 */
#pragma once
// The shipped register database with a chosen unit, in simulation or offline.
#include <gtest/gtest.h>

#include "base/Globals.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/RegisterLocation.h"
#include "support/ScriptedDialogs.h"
#include "support/ShippedDatabase.h"
#include "support/TestEnvironment.h"

class DiagnosticsDbTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    ASSERT_TRUE(LoadShippedDatabase(ProgramDir()));
    gCommsManager().Init();
  }
  void TearDown() override {
    gDatabase().SetSimulationMode(false);
    gDatabase().Init();
    IsolatedTest::TearDown();
  }

  static void Unit(int32_t unitType, int16_t version) {
    gConnectedUnit().SetUnitType(unitType);
    gConnectedUnit().SetSoftwareVersion(version);
  }
  static void Simulate() {
    gSimulationMode = true;
    gDatabase().SetSimulationMode(true);
  }
  // A simulated register that reads exactly this value.
  static void SimExact(int16_t reg, const QVariant& value) {
    // The register must already exist: its location is copied and added again with only the
    // simulated value changed, the field after it set to 0, and a zero RequiredSWIssue passed as
    // an empty QVariant.
    ASSERT_NE(gDatabase().Location(reg), nullptr);
    const RegisterLocation l = *gDatabase().Location(reg);
    gDatabase().AddLocation(reg, l.Description, l.Availability, l.CommsType, l.DisplayType, l.UnitsType,
                            l.RegProtection, l.AlwaysReadOnly, l.DynamicReadOnly, value, 0,
                            l.RequiredSWIssue ? QVariant(l.RequiredSWIssue) : QVariant());
  }

  ScriptedDialogs dialogs;
};
