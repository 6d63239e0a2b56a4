/*
 * Makes the dump output list window's decisions from the connected unit and the list texts alone,
 * while the window keeps the lists. GroupsForUnit builds the group names from the unit's type
 * queries and register 49 in the database. A single-register entry is "Register " followed by the
 * text the user typed, and that text is used both to check for duplicates and to add the entry.
 */
#include "registertools/DumpOutputList.h"

#include <optional>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"

namespace DumpOutputList {

namespace {

constexpr int16_t kSoftwareType = 49;
constexpr int32_t kQuellmontUnit = kUnitVS31Quellmont;
constexpr double kHighestRegister = 511;

}  // namespace

QStringList GroupsForUnit() {
  QStringList groups{QStringLiteral("K factors")};
  if (gConnectedUnit().IsViscometer()) groups << QStringLiteral("V factors");
  // Three cases follow from this value: no number offers both density groups, 0 or 2 offers the
  // matrix only, and any other number offers API details only. For example, a software type of 1
  // gives "Ref density API details".
  const std::optional<double> softwareType = ToDouble(gDatabase().GetValue(kSoftwareType));
  if (!softwareType) {
    groups << QStringLiteral("Ref density matrix") << QStringLiteral("Ref density API details");
  } else if (*softwareType != 0 && *softwareType != 2) {
    groups << QStringLiteral("Ref density API details");
  } else {
    groups << QStringLiteral("Ref density matrix");
  }
  if (gConnectedUnit().UnitType() == kQuellmontUnit) groups << QStringLiteral("Ref viscosity ASTM curves");
  groups << QStringLiteral("Special function details") << QStringLiteral("Analog details");
  if (!gConnectedUnit().IsVeltrix()) groups << QStringLiteral("Alarm details");
  return groups;
}

bool IsRegisterEntry(const QString& entry) { return entry.left(8) == QLatin1String("Register"); }

// The rows are walked in the order of `from`, so `to` receives them in list order, not selection
// order; a selected index outside `from` has no effect.
bool MoveSelected(QStringList& from, const QList<int>& selectedRows, QStringList& to, bool dropRegisters) {
  QStringList kept;
  bool moved = false;
  for (int row = 0; row < from.size(); ++row) {
    if (!selectedRows.contains(row)) {
      kept << from[row];
      continue;
    }
    moved = true;
    // A dropped register entry still sets `moved`, so the caller refreshes even though `to` is
    // unchanged.
    if (!(dropRegisters && IsRegisterEntry(from[row]))) to << from[row];
  }
  from = kept;
  return moved;
}

AddRegister CheckRegisterText(const QString& registerText, const QStringList& output) {
  if (registerText.isEmpty()) return AddRegister::Nothing;
  // A number beyond a double is out of range too, never register 0.
  const std::optional<double> number = LocalNumberValue(registerText);
  // The range check is on the number's value, so "-0" and "511.0" pass it, while text that does
  // not read as a number is a range error.
  if (!number || *number < 0 || *number > kHighestRegister) return AddRegister::RangeError;
  // The duplicate test compares the exact text, so "5" and "05" make two different entries,
  // "Register 5" and "Register 05".
  if (output.contains(RegisterEntry(registerText))) return AddRegister::Nothing;
  return AddRegister::Add;
}

QString RegisterEntry(const QString& registerText) { return QStringLiteral("Register ") + registerText; }

}  // namespace DumpOutputList
