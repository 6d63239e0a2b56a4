#pragma once
// The decisions and device traffic of the viscosity referral editor: the
// referred-viscosity source (register 403), the referral temperature (404)
// and the eight points of the four viscosity-temperature curves (405 to 420).
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "configuration/FloatEntry.h"

namespace ViscosityReferral {

constexpr int kPoints = 8;
constexpr int16_t kSourceRegister = 403;
constexpr int16_t kReferralTemperatureRegister = 404;
// Point i of the curves: its temperature and the viscosity at it.
constexpr int16_t TemperatureRegister(int i) { return static_cast<int16_t>(405 + 2 * i); }
constexpr int16_t ViscosityRegister(int i) { return static_cast<int16_t>(406 + 2 * i); }

// The entries of the source list: the built-in option list of register 403.
struct SourceEntry {
  QString text;
  int32_t value;
};
std::vector<SourceEntry> SourceEntries();

// What a read changes on the window.
class View {
 public:
  virtual ~View() = default;
  // The referral temperature and the sixteen point boxes emptied.
  virtual void ClearBoxes() = 0;
  // The window disabled while the unit is read.
  virtual void SetReading(bool reading) = 0;
  virtual void ShowSlaveAndSerial(const QString& slave, const QString& serial) = 0;
  // The first entry carrying the value; no entry: the selection stays.
  virtual void SelectSource(int32_t value) = 0;
  // The box of the register, repainted at once.
  virtual void ShowBox(int16_t reg, const ShownNumber& number) = 0;
};

// Refreshes the window from the unit. Without a valid slave address (asked
// without message boxes) the boxes are left empty and nothing is read.
// Values show for editing in the locale's decimal symbol; an unreadable
// register leaves its box empty.
void Read(View& view);

// The source chosen (the entry's value; none selected: nullopt): written to
// register 403, the output units refreshed, then the whole window read again.
void ChooseSource(std::optional<int32_t> value, View& view);

// A box committed: its text written to the register when it is a number in
// the locale's notation that a single-precision register holds. Otherwise
// "Value must be a valid float." (or the out-of-range message) and nothing
// is written; an empty box is left for OK.
EntryOutcome UpdateValue(int16_t reg, const QString& text);

// OK's check: the temperature points, then the viscosity points, then the
// referral temperature; the first empty box gives its message and takes the
// focus. Nothing when every box holds something.
struct EmptyBox {
  int16_t reg;
  QString message;
};
std::optional<EmptyBox> FirstEmptyBox(const std::function<QString(int16_t reg)>& textOf);

}  // namespace ViscosityReferral
