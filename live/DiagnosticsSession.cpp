/*
 * Saves and restores the unit state that a diagnostics run changes, keyed to the run kept in
 * gDiagnosticsRun. Begin records which device the run addresses (simulation mode, port opening
 * count, slave address and serial number), saves the averaging index of register 9 in
 * gSavedAveragingIndex and sets it to 0. End clears register 22 and writes the saved averaging
 * back, but only while that same device is still addressed. A failed write outside simulation is
 * reported and kept for when the unit answers again. Forget drops the run without writing to the
 * unit; End and Forget both take the diagnostics registers out of the pool.
 */
#include "live/DiagnosticsSession.h"

#include <QVariant>
#include <optional>

#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "device/UnitOnPort.h"
#include "live/DiagnosticsRegisters.h"
#include "platform/Dialogs.h"

namespace DiagnosticsSession {
namespace {

using namespace DiagnosticsRegisters;

// Another port opening, slave address or serial number means the run's saved state no longer
// applies to the unit now addressed.
bool SameDevice(const DiagnosticsRun& run) {
  const CCommsManager& comms = gCommsManager();
  return run.simulation == gSimulationMode && run.portOpening == comms.PortOpenings() &&
         run.slave == comms.GetDeviceSlaveAddress() && run.serial == gConnectedUnit().SerialNumber();
}

bool StillAddressed(const DiagnosticsRun& run) {
  return SameDevice(run) && (gSimulationMode || gCommsManager().IsPortOpen());
}

// Written when the unit of the run answers again, before anything else is
// written to it.
void KeepWriting(const DiagnosticsRun& run, int16_t reg, int16_t value) {
  CCommsManager::WriteBack restore;
  restore.slave = run.slave;
  restore.reg = reg;
  restore.values = {int32_t{value}};
  // Checked again when the write falls due, against the captured copy of the run, so a unit
  // reached later on another opening or address never gets it.
  restore.stillThatUnit = [run] { return SameDevice(run) && gCommsManager().IsPortOpen(); };
  gCommsManager().KeepWritingBack(std::move(restore));
}

// The unit would go on averaging nothing, or keep its fix and request bits:
// the user is told once, and the writes are kept for when it answers again.
void KeepRestoring(const DiagnosticsRun& run, bool fixBitsLeft, std::optional<int16_t> averagingLeft) {
  const QString unit = UnitOnPortText(run.slave);
  QString text;
  if (fixBitsLeft && averagingLeft)
    text = QStringLiteral("The fix and request bits (register 22) of %1 could not be cleared, and its output averaging "
                          "(register 9) could not be set back to %2. Both will be written when the unit answers again.")
               .arg(unit)
               .arg(*averagingLeft);
  else if (fixBitsLeft)
    text = QStringLiteral("The fix and request bits (register 22) of %1 could not be cleared. They will be written "
                          "when the unit answers again.")
               .arg(unit);
  else
    text = QStringLiteral("The output averaging (register 9) of %1 could not be set back to %2. It will be written "
                          "when the unit answers again.")
               .arg(unit)
               .arg(*averagingLeft);
  Dialogs::MsgBox(text, Msg::Exclamation | Msg::OKOnly, QStringLiteral("Communications Error"));
  // Kept only now: a kept write goes before the next write to the unit, and
  // would hold the second of these a second time.
  if (fixBitsLeft) KeepWriting(run, kFixBits, 0);
  if (averagingLeft) KeepWriting(run, kAveraging, *averagingLeft);
}

}  // namespace

// The split time periods 286 and 287 replace 261 when 286 is supported. Register 295 is added only
// from software version 109.
std::vector<int16_t> PoolRegisters() {
  const CDatabase& db = gDatabase();
  std::vector<int16_t> regs;
  if (db.IsSupportedRegister(kTimePeriodA)) {
    regs.push_back(kTimePeriodA);
    regs.push_back(kTimePeriodB);
  } else {
    regs.push_back(kTimePeriod);
  }
  regs.push_back(kResistance);
  regs.push_back(kPickup);
  if (db.IsSupportedRegister(kCycleTime) && gConnectedUnit().SoftwareVersion() >= kFirstVersionWithCycleTime)
    regs.push_back(kCycleTime);
  regs.push_back(kStatus);
  regs.push_back(kQ);
  return regs;
}

void AddDiagnosticsRegistersToPool() {
  // Add and Remove each build the list afresh from the same tests.
  for (int16_t reg : PoolRegisters()) gCommsManager().AddRegisterToPool(reg);
}

void RemoveDiagnosticsRegistersFromPool() {
  for (int16_t reg : PoolRegisters()) gCommsManager().RemoveRegisterFromPool(reg);
}

bool Running() { return gDiagnosticsRun.running; }

void Begin() {
  DiagnosticsRun& s = gDiagnosticsRun;
  // A second Begin during a run keeps the first run's saved state.
  if (s.running) return;
  const CCommsManager& comms = gCommsManager();
  s = {.running = true,
       .averagingSaved = false,
       .simulation = gSimulationMode,
       .portOpening = comms.PortOpenings(),
       .slave = comms.GetDeviceSlaveAddress(),
       .serial = gConnectedUnit().SerialNumber()};
  CDatabase& db = gDatabase();
  const std::optional<double> read = ToDouble(db.GetValue(kAveraging));
  // A failed read, or one that does not fit an int16_t, leaves nothing saved.
  const std::optional<int16_t> index = read ? ToInt16(*read) : std::nullopt;
  s.averagingSaved = index.has_value();
  // The values shown are then the unit's averages: the user is told.
  const auto averagingStaysOn = [&s](const QString& what) {
    Dialogs::MsgBox(QStringLiteral("The output averaging (register 9) of %1 could not be %2, so it stays on: the "
                                   "diagnostics show averaged values.")
                        .arg(UnitOnPortText(s.slave), what),
                    Msg::Exclamation | Msg::OKOnly, QStringLiteral("Communications Error"));
  };
  // In simulation, or on a unit without register 9, a failed read or write is not reported.
  const bool unitHasIt = !gSimulationMode && db.IsSupportedRegister(kAveraging);
  // Without the unit's own value there is nothing to restore, so its
  // averaging is not switched off either.
  if (!s.averagingSaved) {
    if (unitHasIt) averagingStaysOn(QStringLiteral("read"));
    return;
  }
  gSavedAveragingIndex = *index;
  // The index stays saved even if writing 0 fails, so End still writes it back.
  if (!db.SetValue(kAveraging, int16_t{0}) && unitHasIt) averagingStaysOn(QStringLiteral("set to 0"));
}

void End() {
  DiagnosticsRun& s = gDiagnosticsRun;
  if (!s.running) return;
  // Cleared before any write, so a second End returns at once.
  s.running = false;
  RemoveDiagnosticsRegistersFromPool();
  // Another device or a closed port: nothing is written and the saved values are dropped.
  if (!StillAddressed(s)) return;
  CDatabase& db = gDatabase();
  // In simulation a failed write is neither reported nor kept.
  const bool fixBitsLeft = !db.SetValue(kFixBits, int16_t{0}) && !gSimulationMode;
  const bool averagingLeft = s.averagingSaved && !db.SetValue(kAveraging, gSavedAveragingIndex) && !gSimulationMode;
  if (fixBitsLeft || averagingLeft)
    KeepRestoring(s, fixBitsLeft, averagingLeft ? std::optional<int16_t>(gSavedAveragingIndex) : std::nullopt);
}

void Forget() {
  // Used where nothing should be written to the unit; only the flag and the pool change.
  if (!gDiagnosticsRun.running) return;
  gDiagnosticsRun.running = false;
  RemoveDiagnosticsRegistersFromPool();
}

}  // namespace DiagnosticsSession
