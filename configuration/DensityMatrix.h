#pragma once
// The decisions and device traffic of the referred density matrix window:
// where each box's register is, the read of the whole matrix, the units and
// referral-temperature writes and the checks of OK. Rows run from the top of
// the window: row r shows temperature index 4 - r, so the bottom row is the
// lowest temperature (index 0).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "configuration/FloatEntry.h"

namespace DensityMatrix {

constexpr int kRows = 5;
constexpr int kCurves = 4;
constexpr int kDensities = kRows * kCurves;
constexpr int16_t kUnitsRegister = 4;
constexpr int16_t kReferenceIndexRegister = 27;

// The register of temperature box `row` (147 to 151) and of density box
// `box` (row box / 4, curve box % 4; 152 to 171).
int16_t TemperatureRegister(int row);
int16_t DensityRegister(int box);

// The texts of the density units, in the order of register 4's built-in
// option list.
QStringList UnitsTexts();

// What the read found, as the window shows it; boxes and lists not reached
// before a stop stay empty, and -1 is no selection.
struct Reading {
  int unitsPosition = -1;
  std::array<ShownNumber, kRows> temperatures;
  QStringList referenceItems;  // the temperatures as read, top first
  std::array<ShownNumber, kDensities> densities;
  int referencePosition = -1;
};
// Reads register 4, the five temperatures from the top, the twenty densities
// from the lowest temperature up and register 27 (27 reads), testing
// gAbortRequested after the units and after each value and ending there when
// it is set (it stays set).
Reading ReadMatrix();

// The referral-temperature list position that register 27's value names
// (4 - value), when the value lies in 0 .. items - 1.
std::optional<int> ReferencePositionFromValue(std::optional<double> value, int items);

// Writes the units at this position of the list (its option value) to
// register 4.
void WriteUnits(int position);
// Writes register 27 for a referral-temperature list position.
void WriteReferencePosition(int position);

// The list of referral temperatures rebuilt from the temperature boxes after
// one has been written: each box's value (0 for an empty one) with all its
// significant digits, in the decimal symbol of the user's settings.
QStringList ReferenceItemsFromBoxes(const std::array<QString, kRows>& temperatures);

// What OK finds, first finding only. A warning closes the window anyway.
struct OkForm {
  QString units;
  std::array<QString, kRows> temperatures;
  QString referenceTemperature;
  std::array<QString, kDensities> densities;
};
struct Finding {
  QString message;
  enum class Focus { None, Units, Temperature, Reference, Density } focus = Focus::None;
  int index = 0;  // the temperature or density box that takes the focus
  bool warning() const { return focus == Focus::None; }  // titled "WARNING!", else "General Error"
};
std::optional<Finding> OkFinding(const OkForm& form);

}  // namespace DensityMatrix
