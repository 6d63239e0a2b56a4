#include "configuration/BoardConfiguration.h"

#include <cmath>
#include <optional>

#include "base/BoardResetWait.h"
#include "base/Globals.h"
#include "base/ScopeGuards.h"
#include "base/VbNumber.h"
#include "configuration/AnalogueOutputSetup.h"
#include "device/CDatabase.h"
#include "device/ConnectedUnit.h"
#include "platform/Clock.h"

namespace {

constexpr int16_t kPulseOutputModeRegister = 13;
constexpr int16_t kReferralModeRegister = 49;
constexpr int32_t kSecondViscometerVariant = 5;

// The register's value as a 32-bit integer, rounded as the forms runtime
// converts; none when empty or out of range.
std::optional<int32_t> ToLong(const QVariant& value) {
  const std::optional<double> v = ToDouble(value);
  if (!v) return std::nullopt;
  const double r = std::nearbyint(*v);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(r);
}

}  // namespace

BoardCfgFit FitBoardCfgToUnit(bool hartBoardFitted) {
  BoardCfgFit fit;
  fit.outputs = AnalogueOutputCount();
  fit.outputShown = {true, fit.outputs >= 2, fit.outputs == 3 && hartBoardFitted};
  fit.lastShownOutput = fit.outputShown[2] ? 2 : fit.outputShown[1] ? 1 : 0;
  fit.legacyGroups = !gConnectedUnit().IsVeltrix();
  fit.viscosityReferral = gConnectedUnit().OffersViscosityReferral();
  fit.matrixAndSpecialFunction = gConnectedUnit().UnitType() != kSecondViscometerVariant;
  fit.fillAlarmState = !gConnectedUnit().IsVeltrix();
  return fit;
}

void WritePulseOutputMode(bool frequency) {
  gDatabase().SetValue(kPulseOutputModeRegister, QVariant::fromValue<int16_t>(frequency ? 1 : 0));
}

void SwitchDensityReferral(bool api, const ReferralSwitchSeams& seams) {
  const BoardResettingGuard boardResetting;
  // A failed read writes nothing: a value built from nothing would change
  // every other bit of the register.
  if (const std::optional<int32_t> mode = ToLong(gDatabase().GetValue(kReferralModeRegister))) {
    gAbortRequested = true;
    gDatabase().SetValue(kReferralModeRegister, api ? (*mode | 1) : (*mode & ~1));
    gAbortRequested = false;
  }
  {
    // Nothing to abort while the board resets; the window's run gets its
    // Abort back afterwards.
    const AbortableGuard resetting(false);
    const double start = Clock::Timer();
    if (seams.showNotice)
      seams.showNotice(QStringLiteral("Please wait 10 seconds while the board resets..."), QStringLiteral("Board Reset"));
    WaitOutBoardReset(start, MidnightRule::Restart);
  }
  if (seams.afterReset) seams.afterReset();
}
