#include "live/DiagnosticsSession.h"

#include <QVariant>
#include <optional>

#include "base/Globals.h"
#include "base/UnitOnPort.h"
#include "base/VbNumber.h"
#include "device/CCommsManager.h"
#include "device/CDatabase.h"
#include "live/DiagnosticsRegisters.h"
#include "platform/Dialogs.h"

namespace DiagnosticsSession {
namespace {

using namespace DiagnosticsRegisters;

bool SameDevice(const DiagnosticsRun& run) {
  const CCommsManager& comms = gCommsManager();
  return run.simulation == gSimulationMode && run.portOpening == comms.PortOpenings() &&
         run.slave == comms.GetDeviceSlaveAddress() && run.serial == gSerialNumber;
}

bool StillAddressed(const DiagnosticsRun& run) { return SameDevice(run) && (gSimulationMode || gPortOpen); }

// The unit would go on averaging nothing: the user is told, and the value is
// written when that unit answers again, before anything else is written to it.
void KeepRestoringAveraging(const DiagnosticsRun& run, int16_t index) {
  Dialogs::MsgBox(QStringLiteral("The output averaging (register 9) of %1 could not be set back to %2. It will be "
                                 "written when the unit answers again.")
                      .arg(UnitOnPortText(run.slave))
                      .arg(index),
                  Msg::Exclamation | Msg::OKOnly, QStringLiteral("Communications Error"));
  CCommsManager::WriteBack restore;
  restore.slave = run.slave;
  restore.reg = kAveraging;
  restore.values = {int32_t{index}};
  restore.stillThatUnit = [run] { return SameDevice(run) && gPortOpen; };
  gCommsManager().KeepWritingBack(std::move(restore));
}

}  // namespace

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
  if (db.IsSupportedRegister(kCycleTime) && gSoftwareVersion >= kFirstVersionWithCycleTime) regs.push_back(kCycleTime);
  regs.push_back(kStatus);
  regs.push_back(kQ);
  return regs;
}

void AddDiagnosticsRegistersToPool() {
  for (int16_t reg : PoolRegisters()) gCommsManager().AddRegisterToPool(reg);
}

void RemoveDiagnosticsRegistersFromPool() {
  for (int16_t reg : PoolRegisters()) gCommsManager().RemoveRegisterFromPool(reg);
}

bool Running() { return gDiagnosticsRun.running; }

void Begin() {
  DiagnosticsRun& s = gDiagnosticsRun;
  if (s.running) return;
  const CCommsManager& comms = gCommsManager();
  s = {.running = true,
       .averagingSaved = false,
       .simulation = gSimulationMode,
       .portOpening = comms.PortOpenings(),
       .slave = comms.GetDeviceSlaveAddress(),
       .serial = gSerialNumber};
  CDatabase& db = gDatabase();
  const std::optional<double> read = ToDouble(db.GetValue(kAveraging));
  const std::optional<int16_t> index = read ? ToInt16(*read) : std::nullopt;
  s.averagingSaved = index.has_value();
  // Without the unit's own value there is nothing to restore, so its
  // averaging is not switched off either.
  if (!s.averagingSaved) return;
  gSavedAveragingIndex = *index;
  db.SetValue(kAveraging, int16_t{0});
}

void End() {
  DiagnosticsRun& s = gDiagnosticsRun;
  if (!s.running) return;
  s.running = false;
  RemoveDiagnosticsRegistersFromPool();
  if (!StillAddressed(s)) return;
  CDatabase& db = gDatabase();
  db.SetValue(kFixBits, int16_t{0});
  if (s.averagingSaved && !db.SetValue(kAveraging, gSavedAveragingIndex) && !gSimulationMode)
    KeepRestoringAveraging(s, gSavedAveragingIndex);
}

void Forget() {
  if (!gDiagnosticsRun.running) return;
  gDiagnosticsRun.running = false;
  RemoveDiagnosticsRegistersFromPool();
}

}  // namespace DiagnosticsSession
