/*
 * Writes the raw part of a register dump through the text manager. Each output-list entry maps to
 * a fixed register list, expanded from inclusive spans, and to a procedure that writes that list
 * under the group's title and takes a progress step. The analogue and alarm groups also add the
 * units line of the quantity each variable register selects. DumpGroupByEntry dispatches by entry
 * name through the static group table, and DumpAllRegisters writes every register with a cancel
 * test before each.
 */
#include "registertools/RegisterGroups.h"

#include <initializer_list>
#include <optional>

#include "base/Globals.h"
#include "base/Services.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/CTextManager.h"
#include "device/ConnectedUnit.h"

namespace {

// An inclusive register range: {3, 5} stands for 3, 4 and 5.
struct Span {
  int16_t first;
  int16_t last;
};

std::vector<int16_t> registersOf(std::initializer_list<Span> spans) {
  std::vector<int16_t> list;
  for (const Span& s : spans)
    for (int r = s.first; r <= s.last; ++r) list.push_back(static_cast<int16_t>(r));
  return list;
}

std::vector<int16_t> registersOfEntry(const QString& entry) {
  // Spans are expanded in the order given and not sorted, so a block lists 128 to 136 before 192
  // to 200 and 437 to 443 before 340 to 346.
  if (entry == u"K factors") return registersOf({{128, 136}, {192, 200}, {437, 443}, {340, 346}});
  if (entry == u"V factors")
    return registersOf({{422, 428}, {322, 324}, {326, 328}});  // 325 belongs to no factor set
  if (entry == u"Ref density matrix") return registersOf({{147, 171}, {27, 27}, {3, 5}});
  if (entry == u"Ref density API details") return registersOf({{0, 2}, {182, 183}, {5, 5}, {26, 26}});
  if (entry == u"Ref viscosity ASTM curves") return registersOf({{403, 421}});
  if (entry == u"Special function details") return registersOf({{6, 8}, {175, 180}});
  if (entry == u"Analog details") return registersOf({{10, 10}, {140, 141}, {11, 11}, {142, 143}, {12, 12}, {144, 145}});
  if (entry == u"Alarm details") return registersOf({{13, 13}, {29, 29}, {184, 184}, {186, 186}, {185, 185}});
  return {};
}

void step(const DumpProgress& progress) {
  if (progress.Step) progress.Step();
}

// The title is taken from the group table; an entry with no group there writes nothing.
void dumpBlock(const QString& entry) {
  for (const DumpGroup& group : DumpGroups())
    if (group.entry == entry) gTextManager().DumpRegList(group.title, registersOfEntry(entry));
}

// The units register line of the quantity that a variable register selects.
bool dumpVariableUnits(int16_t iModbusReg, int16_t (*liveRegisterOf)(int16_t)) {
  CDatabase& db = gDatabase();
  // An unsupported variable register is not a failure: it leaves no line and the group goes on.
  if (!db.IsSupportedRegister(iModbusReg)) return true;
  const std::optional<double> code = ToDouble(db.GetValue(iModbusReg));
  const std::optional<int16_t> variable = code ? ToInt16(*code) : std::nullopt;
  // A value that is missing, no number or outside 16 bits is the only failure.
  if (!variable) return false;
  const int16_t live = liveRegisterOf(*variable);
  // A code that selects no quantity gives -1: no line, but success.
  if (live == -1) return true;
  const int16_t units = db.RegisterFromUnitsType(db.GetUnitsType(live));
  // -1 again when the quantity's units have no register.
  if (units == -1) return true;
  gTextManager().AddRawRegisterLineToRegDump(units);
  return true;
}

constexpr int16_t kRegisterWithVersionRule = 62;
constexpr int16_t kVersionOfRegister62 = 108;

}  // namespace

const std::vector<DumpGroup>& DumpGroups() {
  // Built once on the first call. The table order is the output-list order, and each entry matches
  // a branch of registersOfEntry.
  static const std::vector<DumpGroup> groups = {
      {QStringLiteral("K factors"), QStringLiteral("K factors"), DumpKFactors},
      {QStringLiteral("V factors"), QStringLiteral("V factors"), DumpVFactors},
      {QStringLiteral("Ref density matrix"), QStringLiteral("Referred density matrix"), DumpRefDensityMatrix},
      {QStringLiteral("Ref density API details"), QStringLiteral("Referred density API"), DumpRefDensityAPIDetails},
      {QStringLiteral("Ref viscosity ASTM curves"), QStringLiteral("Referred viscosity ASTM curves"),
       DumpRefViscosityASTMCurves},
      {QStringLiteral("Special function details"), QStringLiteral("Special function"), DumpSpecialFunctionDetails},
      {QStringLiteral("Analog details"), QStringLiteral("Analogue output(s)"), DumpAnalogDetails},
      {QStringLiteral("Alarm details"), QStringLiteral("Alarms"), DumpAlarmDetails},
  };
  return groups;
}

std::vector<int16_t> DumpGroupRegisters(const QString& strEntry) { return registersOfEntry(strEntry); }

bool DumpGroupByEntry(const QString& strEntry, const DumpProgress& progress) {
  for (const DumpGroup& group : DumpGroups()) {
    if (group.entry != strEntry) continue;
    // Only the first group with the name runs.
    group.procedure(progress);
    return true;
  }
  return false;
}

void DumpKFactors(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("K factors"));
  step(progress);
}

void DumpVFactors(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("V factors"));
  step(progress);
}

void DumpRefDensityMatrix(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Ref density matrix"));
  step(progress);
}

void DumpRefDensityAPIDetails(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Ref density API details"));
  step(progress);
}

void DumpRefViscosityASTMCurves(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Ref viscosity ASTM curves"));
  step(progress);
}

void DumpSpecialFunctionDetails(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Special function details"));
  step(progress);
}

void DumpAnalogDetails(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Analog details"));
  // The first failing variable ends the group, and the later outputs' units lines and the progress
  // step are skipped.
  for (int16_t variable : {10, 11, 12})
    if (!DumpAOUTVariableUnits(variable)) return;
  step(progress);
}

void DumpAlarmDetails(const DumpProgress& progress) {
  dumpBlock(QStringLiteral("Alarm details"));
  if (!DumpUserAlarmVariableUnits(184)) return;
  step(progress);
}

bool DumpAOUTVariableUnits(int16_t iModbusReg) {
  return dumpVariableUnits(iModbusReg, CDatabase::RegisterFromAOUTVariable);
}

bool DumpUserAlarmVariableUnits(int16_t iModbusReg) {
  return dumpVariableUnits(iModbusReg, CDatabase::RegisterFromUserAlarmVariable);
}

void DumpAllRegisters(const DumpProgress& progress) {
  CTextManager& tm = gTextManager();
  tm.AddRawRegDumpMainHeading(false, QString());
  tm.AddRawRegDumpInfoHeading();
  // Decided once for the whole dump from the unit's type and software version.
  const bool withRegister62 =
      gConnectedUnit().UnitType() == kUnitLegacy || gConnectedUnit().SoftwareVersion() >= kVersionOfRegister62;
  // Tested before each register, so a dump stopped in its summary reads none.
  for (int r = 0; r < CDatabase::kRegisterCount; ++r) {
    if (progress.Cancelled && progress.Cancelled()) return;
    const auto reg = static_cast<int16_t>(r);
    // When register 62 is left out, its progress step is still taken, so the bar counts every
    // register.
    if (reg != kRegisterWithVersionRule || withRegister62) tm.AddRawRegisterLineToRegDump(reg);
    step(progress);
  }
  tm.AddFormattedTextToRegDump(QString(), true);
}
