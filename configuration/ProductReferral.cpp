/*
 * Holds the rules of the petroleum product referral window without the window itself. It names the
 * products and their preset K0 and K1, writes the chosen product and reference conditions, and
 * recognises a preset from the unit's stored values. It also finds the first problem OK should
 * report. Positions 3 to 5 are written as product type 2 with their constants, and
 * ProductTypeFromAPIFactors reverses this by matching the constants.
 */
#include "configuration/ProductReferral.h"

#include <QStringList>

#include "base/Conversions.h"
#include "base/Services.h"
#include "configuration/ReferralEntry.h"
#include "device/CDatabase.h"

namespace ProductReferral {

namespace {

constexpr float kMetricTemperature = 15.0f;
constexpr float kMetricPressure = 1.013f;
constexpr float kImperialTemperature = 60.0f;
constexpr float kImperialPressure = 14.5f;

}  // namespace

QString ProductText(int position) {
  static const QStringList texts = {QStringLiteral("General crude"),    QStringLiteral("General refined"),
                                    QStringLiteral("User K0 & K1"),     QStringLiteral("User - gasolines"),
                                    QStringLiteral("User - jet fuels"), QStringLiteral("User - fuel oils")};
  // A position outside 0 to 5 gives an empty text.
  return position >= 0 && position < kProducts ? texts[position] : QString();
}

std::optional<Factors> PresetFactors(int position) {
  switch (position) {
    case kCrude: return kCrudeFactors;
    case kGasolines: return kGasolineFactors;
    case kJetFuels: return kJetFuelFactors;
    case kFuelOils: return kFuelOilFactors;
    default: return std::nullopt;
  }
}

bool FactorsTyped(int position) { return position == kRefined || position == kUserFactors; }

void WriteProductChoice(int position) {
  if (position < 0 || position >= kProducts) return;
  CDatabase& db = gDatabase();
  // Positions above 2 are stored as 2. Position 4, for example, writes 2 to register 0, then
  // 594.5418 and 0 to registers 182 and 183.
  db.SetValue(kProductRegister, QVariant::fromValue<int32_t>(position > kUserFactors ? kUserFactors : position));
  // Refined and user positions have no preset, so registers 182 and 183 keep whatever the user
  // typed.
  if (const std::optional<Factors> preset = PresetFactors(position)) {
    db.SetValue(kK0Register, QVariant::fromValue(preset->k0));
    db.SetValue(kK1Register, QVariant::fromValue(preset->k1));
  }
}

void WriteReference(Reference reference) {
  const bool metric = reference == Reference::Metric;
  gDatabase().SetValue(kReferenceTemperatureRegister, QVariant::fromValue(metric ? kMetricTemperature : kImperialTemperature));
  gDatabase().SetValue(kReferencePressureRegister, QVariant::fromValue(metric ? kMetricPressure : kImperialPressure));
}

void WriteUserReference(std::optional<double> temperature) {
  // The temperature goes in as a double, and the pressure is written as 1.013 even when no
  // temperature is given.
  if (temperature) gDatabase().SetValue(kReferenceTemperatureRegister, *temperature);
  gDatabase().SetValue(kReferencePressureRegister, QVariant::fromValue(kMetricPressure));
}

std::optional<Reference> ReferenceFromConditions(std::optional<float> temperature, std::optional<float> pressure) {
  if (!temperature || !pressure) return std::nullopt;
  // The comparison is exact in single precision, so a stored 15.0001 names neither option.
  if (*temperature == kMetricTemperature && *pressure == kMetricPressure) return Reference::Metric;
  if (*temperature == kImperialTemperature && *pressure == kImperialPressure) return Reference::Imperial;
  return std::nullopt;
}

// The number is built with the local decimal symbol, so a comma locale gives "20,0".
QString DefaultSecondReferenceText() { return QStringLiteral("20") + GetDecimalSymbol() + QLatin1Char('0'); }

std::optional<Finding> OkFinding(const OkForm& form) {
  const QString general = QStringLiteral("General Error");
  // The checks run in the order product, K0, K1, user temperature, and only the first failure is
  // returned.
  if (!form.productSelected) return Finding{QStringLiteral("You must select a product."), general, Finding::Focus::Product};
  if (form.k0.isEmpty()) return Finding{QStringLiteral("You must supply K0."), general, Finding::Focus::K0};
  if (form.k1.isEmpty()) return Finding{QStringLiteral("You must supply K1."), general, Finding::Focus::K1};
  if (form.userTemperature) {
    // The user temperature is checked only when its option is chosen.
    switch (CheckEntryText(form.userTemperatureText)) {
      case EntryCheck::Empty:
        return Finding{QStringLiteral("You must supply the user temperature."), general,
                       Finding::Focus::UserTemperature};
      case EntryCheck::NotANumber:
        return Finding{QStringLiteral("User temp must be a valid float."), QStringLiteral("Format Error"),
                       Finding::Focus::UserTemperature};
      case EntryCheck::OutOfRange:
        return Finding{OutOfRangeMessage(QStringLiteral("User temp")), QStringLiteral("Format Error"),
                       Finding::Focus::UserTemperature};
      case EntryCheck::Accepted: break;
    }
  }
  return std::nullopt;
}

}  // namespace ProductReferral

bool IsWithinTolerance(float value, float target, float tolerance) {
  // Both bounds are computed in float, so they are rounded before the comparison.
  const float low = target - tolerance;
  const float high = target + tolerance;
  return low <= value && value <= high;
}

int16_t ProductTypeFromAPIFactors(float k0, float k1) {
  using namespace ProductReferral;
  constexpr float kTolerance = 0.001f;
  const struct {
    Factors factors;
    int16_t position;
  } presets[] = {{kGasolineFactors, kGasolines}, {kJetFuelFactors, kJetFuels}, {kFuelOilFactors, kFuelOils}};
  // The first match wins, in the order gasoline, jet fuel, fuel oil. For example, K0 346.4225 and
  // K1 0.4390 lie within 0.001 of the gasoline preset and give 3.
  for (const auto& p : presets)
    if (IsWithinTolerance(k0, p.factors.k0, kTolerance) && IsWithinTolerance(k1, p.factors.k1, kTolerance))
      return p.position;
  return kUserFactors;
}
