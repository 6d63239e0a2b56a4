#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

// The special-function calculation of the connected unit, without the
// special-function window's widgets: the calculation type (register 6), the
// quadratic equation's result name (7) and units (8), and the constants
// (175 to 180) that the type needs.

constexpr int16_t kSpecialFunctionTypeRegister = 6;
constexpr int16_t kSpecialFunctionNameRegister = 7;
constexpr int16_t kSpecialFunctionUnitsRegister = 8;
constexpr int16_t kQuadraticParameterRegister = 175;  // A; B, C and d follow
constexpr int16_t kWaterDensityRegister = 178;        // also the quadratic's d
constexpr int16_t kProductADensityRegister = 179;
constexpr int16_t kProductBDensityRegister = 180;

constexpr int16_t kQuadraticEquationType = 6;

// The inputs that a calculation type uses; every other input is disabled.
struct SpecialFunctionInputs {
  bool productDensities = false;  // % mass, % volume
  bool waterDensity = false;      // specific gravity, ° Brix, API°
  bool quadratic = false;         // name, units, A, B, C, d and the formula
};
SpecialFunctionInputs InputsForType(int16_t fnType);

// What the quadratic's units label and list show for a type: for the
// quadratic equation the current option text of register 8 (read now) and
// the texts of its applicable options; otherwise "(none)" and no entries.
struct QuadraticUnits {
  QString caption;
  QStringList items;
};
QuadraticUnits QuadraticUnitsFor(int16_t fnType);

// Which entry of the type list (the applicable options of register 6, in
// order) stands for the value read from register 6: the last whose option
// value equals it. None when the read failed or no entry matches.
std::optional<int> SpecialFunctionTypeEntry(const QVariant& register6);

// The type chosen by its text: written to register 6, kept in
// gSpecialFunctionType, and the units of every output follow. None when the
// text names no option (nothing written).
std::optional<int32_t> ChooseSpecialFunctionType(const QString& text);
// The quadratic's result name (register 7). True when written.
bool ChooseSpecialFunctionName(const QString& text);
// The quadratic's units (register 8); the units of every output follow.
bool ChooseSpecialFunctionUnits(const QString& text);

// An accepted constant written to its register.
void WriteSpecialFunctionValue(int16_t reg, double value);
