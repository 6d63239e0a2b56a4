#pragma once
// The decisions and device writes of the petroleum product referral window:
// the product list and its preset constants, the reference-condition presets,
// the recognition of a preset from the unit's constants, and the checks of OK.
#include <QString>
#include <cstdint>
#include <optional>

namespace ProductReferral {

// Positions of the product list.
enum Product : int {
  kCrude = 0,
  kRefined = 1,
  kUserFactors = 2,
  kGasolines = 3,
  kJetFuels = 4,
  kFuelOils = 5,
  kProducts = 6
};

// The product constants K0 and K1 of the 15 °C petroleum measurement tables,
// in single precision as the unit stores them.
struct Factors {
  float k0;
  float k1;
};
inline constexpr Factors kCrudeFactors{613.9722f, 0.0f};
inline constexpr Factors kGasolineFactors{346.4228f, 0.43884f};
inline constexpr Factors kJetFuelFactors{594.5418f, 0.0f};
inline constexpr Factors kFuelOilFactors{186.9696f, 0.48618f};

inline constexpr int16_t kProductRegister = 0;
inline constexpr int16_t kReferenceTemperatureRegister = 1;
inline constexpr int16_t kReferencePressureRegister = 2;
inline constexpr int16_t kSecondReferenceTemperatureRegister = 53;
inline constexpr int16_t kK0Register = 182;
inline constexpr int16_t kK1Register = 183;

// The list's texts, by position.
QString ProductText(int position);
// The preset constants of positions 0, 3, 4 and 5; none for the others.
std::optional<Factors> PresetFactors(int position);
// Whether K0 and K1 are typed by the user: positions 1 and 2.
bool FactorsTyped(int position);
// Writes the choice: register 0 (0, 1 or 2; positions 3 to 5 are type 2)
// and, for a preset, registers 182 and 183. Nothing for any other position.
void WriteProductChoice(int position);

// Reference conditions: 15 °C at 1.013 barA, or 60 °F at 14.5 psi.
enum class Reference { Metric, Imperial };
void WriteReference(Reference reference);
// The conditions of the user temperature option: the temperature (when
// given) and the pressure of its caption, 1.013.
void WriteUserReference(std::optional<double> temperature);
// The reference option the unit's temperature and pressure name, compared in
// single precision; none for any other pair (or an empty value).
std::optional<Reference> ReferenceFromConditions(std::optional<float> temperature, std::optional<float> pressure);

// The text OK puts into an empty second reference temperature.
QString DefaultSecondReferenceText();

// What OK finds missing or wrong before it writes anything, first finding
// only; `focus` names the control that takes the focus.
struct OkForm {
  bool productSelected = false;
  QString k0, k1;
  bool userTemperature = false;  // the user temperature option is selected
  QString userTemperatureText;
};
struct Finding {
  QString message;
  QString title;
  enum class Focus { Product, K0, K1, UserTemperature } focus;
};
std::optional<Finding> OkFinding(const OkForm& form);

}  // namespace ProductReferral

// True when value lies within tolerance of target, both bounds rounded to
// single precision.
bool IsWithinTolerance(float value, float target, float tolerance);

// The product list position for a unit whose product type is "user K0 & K1":
// 3, 4 or 5 when both constants lie within 0.001 of the gasoline, jet fuel or
// fuel oil presets, else 2. Crude is named by the product type itself.
int16_t ProductTypeFromAPIFactors(float k0, float k1);
