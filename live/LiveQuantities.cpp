/*
 * Lists the quantities the connected unit offers, and maps a quantity's register to its units
 * code. Which list entries appear depends on the unit type and on which registers the database
 * reports as supported. The units mapping reads setting registers from the device currently
 * addressed, but only for the special function and the reference viscosity.
 */
#include "live/LiveQuantities.h"

#include "base/Globals.h"
#include "base/VbNumber.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"

namespace {

constexpr int32_t kDynamicViscometer = 3;
constexpr int32_t kLenvaraViscometer = 4;
constexpr int16_t kSpecialFunctionType = 6;
constexpr int16_t kRefViscositySource = 403;

// The register a units-setting register holds, or -1 when it cannot be read.
int32_t ReadCode(int16_t reg) {
  // An unread value, or one that does not fit an int32, gives -1, which matches no code tested
  // below.
  const std::optional<double> v = ToDouble(gDatabase().GetValue(reg));
  if (!v) return -1;
  return ToInt32(*v).value_or(-1);
}

}  // namespace

std::vector<LiveQuantity> LiveQuantityList() {
  const bool visc = gConnectedUnit().IsViscometer();
  const bool notDynamic = gConnectedUnit().UnitType() != kDynamicViscometer;
  const bool viscRefs = visc && notDynamic && gConnectedUnit().UnitType() != kLenvaraViscometer;
  // Support for register 287 shows either both "Time period A" and "B" or the single "Time
  // period", never all three.
  const bool twoPeriods = gDatabase().IsSupportedRegister(287);
  struct Row {
    const char* name;
    int16_t reg;
    bool shown;
  };
  // Entries keep this order, and only those whose flag holds are listed; "NO DISPLAY" is always
  // shown first.
  const Row rows[] = {
      {"NO DISPLAY", -1, true},
      {"Dyn. viscosity", 289, visc},
      {"Kin. viscosity", 290, visc},
      {"Ref. viscosity", 291, viscRefs},
      {"Temperature", 259, true},
      {"Line density", 257, true},
      {"Ref. density", 258, notDynamic},
      {"Ref. density 2", 288, notDynamic && gConnectedUnit().IsVeltrix()},
      {"CII", 292, viscRefs},
      {"CCAI", 293, viscRefs},
      {"Special function", 260, notDynamic},
      {"Time period A", 286, twoPeriods},
      {"Time period B", 287, twoPeriods},
      {"Time period", 261, !twoPeriods},
      {"Q value", 265, gConnectedUnit().UnitType() != kUnitLegacy},
      {"PRT resistance", 263, true},
      {"Pickup coil level", 264, true},
      {"Status", 256, true},
      {"Status 2", 296, gDatabase().IsSupportedRegister(296)},
  };
  std::vector<LiveQuantity> list;
  for (const Row& r : rows)
    if (r.shown) list.push_back({QString::fromLatin1(r.name), r.reg});
  return list;
}

int16_t UnitsRegisterForQuantity(int16_t reg) {
  switch (reg) {
    case 257: return 3;
    case 258:
    case 288: return 4;
    case 259: return 5;
    // The special function has a units register only when register 6 reads 6; for any other
    // reading it has no units (-1).
    case 260: return ReadCode(kSpecialFunctionType) == 6 ? 8 : -1;
    case 261:
    case 286:
    case 287: return -2;
    case 263: return -4;
    case 264: return -3;
    case 289: return 421;
    case 290: return -6;
    case 291: {
      // The reference viscosity takes the units code of whichever quantity register 403 names: 289
      // gives 421, 290 gives -6, anything else -1.
      const int32_t source = ReadCode(kRefViscositySource);
      return source == 289 ? 421 : source == 290 ? -6 : -1;
    }
    // Registers without units, such as Status, get -1.
    default: return -1;
  }
}
