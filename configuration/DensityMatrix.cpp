/*
 * Maps the density matrix window's boxes to device registers and moves values through gDatabase:
 * it reads all 27 values with stop checks, writes the units and the referral index, and checks the
 * form on OK. Rows run opposite to the registers, so the top row holds the highest register of
 * each block. Units go through register 4's option list, whose fields alternate an option value
 * and its text.
 */
#include "configuration/DensityMatrix.h"

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/ReferralEntry.h"
#include "device/CDatabase.h"
#include "device/OptionLookups.h"
#include "device/StartupTables.h"
#include "platform/Auxlib.h"

namespace DensityMatrix {

namespace {

constexpr int16_t kFirstTemperatureRegister = 147;
constexpr int16_t kFirstDensityRegister = 152;
constexpr int16_t kTemperatureFormat = 2;
constexpr int16_t kDensityFormat = 4;
constexpr int kAllSignificantDigits = 15;

QString UnitsList() {
  // Register 4's entry in gOptionListIndex picks its option list; an index outside gOptionLists
  // gives an empty list.
  const int16_t list = gOptionListIndex[kUnitsRegister];
  return list >= 0 && list < static_cast<int16_t>(gOptionLists.size()) ? gOptionLists[static_cast<size_t>(list)]
                                                                        : QString();
}

}  // namespace

// Row 0, the top, gives 151, and row 4 gives 147.
int16_t TemperatureRegister(int row) { return static_cast<int16_t>(kFirstTemperatureRegister + (kRows - 1 - row)); }

int16_t DensityRegister(int box) {
  // Box 0 (top row, curve 0) gives 152 + 4 * 4 = 168; box 17 (bottom row, curve 1) gives 153.
  return static_cast<int16_t>(kFirstDensityRegister + kCurves * (kRows - 1 - box / kCurves) + box % kCurves);
}

QStringList UnitsTexts() {
  const QString list = UnitsList();
  QStringList texts;
  // Odd fields hold the texts; the even field before each one holds the value that WriteUnits
  // writes.
  for (int16_t field = 1;; field = static_cast<int16_t>(field + 2)) {
    const QString text = GetListField(list, field);
    if (text == NoListField()) break;
    texts << text;
  }
  return texts;
}

Reading ReadMatrix() {
  CDatabase& db = gDatabase();
  Reading r;
  r.unitsPosition = OptionPositionFromValue(db.GetValue(kUnitsRegister), kUnitsRegister);
  if (gAbortRequested) return r;
  for (int row = 0; row < kRows; ++row) {
    const ShownNumber shown = ShownNumberOf(db.GetValue(TemperatureRegister(row)), kTemperatureFormat);
    r.temperatures[static_cast<size_t>(row)] = shown;
    r.referenceItems << shown.text;
    if (gAbortRequested) return r;
  }
  // Going from the bottom row up, with the curves inside each row, reads registers 152 to 171 in
  // ascending order.
  for (int row = kRows - 1; row >= 0; --row) {
    for (int c = 0; c < kCurves; ++c) {
      const int box = row * kCurves + c;
      r.densities[static_cast<size_t>(box)] = ShownNumberOf(db.GetValue(DensityRegister(box)), kDensityFormat);
      if (gAbortRequested) return r;
    }
  }
  r.referencePosition = ReferencePositionFromValue(ToDouble(db.GetValue(kReferenceIndexRegister)),
                                                   static_cast<int>(r.referenceItems.size()))
                            .value_or(-1);
  return r;
}

std::optional<int> ReferencePositionFromValue(std::optional<double> value, int items) {
  if (!value || !(*value >= 0 && *value < items)) return std::nullopt;
  // A value of 1 gives position 3; a fractional value is truncated first.
  return kRows - 1 - static_cast<int>(*value);
}

void WriteUnits(int position) {
  if (position < 0) return;
  // Position p's option value is field 2p, so position 2 reads field 4.
  const double value = Auxlib::IntlVal(GetListField(UnitsList(), static_cast<int16_t>(2 * position)));
  gDatabase().SetValue(kUnitsRegister, value);
}

void WriteReferencePosition(int position) {
  if (position < 0 || position >= kRows) return;
  // The inverse of ReferencePositionFromValue: position 0, the top row, writes 4.
  gDatabase().SetValue(kReferenceIndexRegister, QVariant::fromValue<int16_t>(static_cast<int16_t>(kRows - 1 - position)));
}

QStringList ReferenceItemsFromBoxes(const std::array<QString, kRows>& temperatures) {
  QStringList items;
  // The items keep the boxes' order, top first, so their positions match the list ReadMatrix
  // builds.
  for (const QString& t : temperatures) items << EditableNumberText(Auxlib::IntlVal(t), kAllSignificantDigits);
  return items;
}

std::optional<Finding> OkFinding(const OkForm& form) {
  using Focus = Finding::Focus;
  if (form.units.isEmpty()) return Finding{QStringLiteral("You must select units."), Focus::Units};
  for (int r = 0; r < kRows; ++r)
    if (form.temperatures[static_cast<size_t>(r)].isEmpty())
      return Finding{QStringLiteral("You must supply temperatures."), Focus::Temperature, r};
  if (form.referenceTemperature.isEmpty())
    return Finding{QStringLiteral("You must select the reference temperature."), Focus::Reference};
  for (int i = 0; i < kDensities; ++i)
    if (form.densities[static_cast<size_t>(i)].isEmpty())
      return Finding{QStringLiteral("You must supply densities."), Focus::Density, i};

  // Parsed only once every box is filled; the findings below carry no focus, so they count as
  // warnings.
  std::array<double, kRows> t{};
  for (int r = 0; r < kRows; ++r) t[static_cast<size_t>(r)] = Auxlib::IntlVal(form.temperatures[static_cast<size_t>(r)]);
  for (size_t r = 0; r + 1 < kRows; ++r)
    for (size_t s = r + 1; s < kRows; ++s)
      if (t[s] == t[r]) return Finding{QStringLiteral("The matrix will not work with more than one temperature the same.")};
  // The temperatures must fall strictly from the top: 50, 40, 30, 20, 10 passes, while 50, 60
  // fails at r = 1.
  for (size_t r = 1; r < kRows; ++r)
    if (t[r] > t[r - 1])
      return Finding{
          QStringLiteral("The matrix will not work if the temperatures are not in sequence, lowest at the bottom.")};
  for (const QString& d : form.densities)
    if (Auxlib::IntlVal(d) == 0)
      return Finding{QStringLiteral("The matrix will not work if any of the densities are zero.")};
  return std::nullopt;
}

}  // namespace DensityMatrix
