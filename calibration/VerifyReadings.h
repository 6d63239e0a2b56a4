#pragma once
// The readings of the verification window, chosen by a bit mask so that each
// page, fix and value box refreshes only what concerns it.
//
// | bit | register read                           | shown in                                   | code |
// |   1 | 257 line density                        | TxtLineDensity, LblLineDensityResult       | 4 |
// |   2 | 258 referred density                    | TxtBaseDensity, LblBaseDensityResult       | 4 |
// |   8 | time period: 287 when supported, else 261 | TxtTimePeriod                              | 3 |
// |   4 | 259 temperature                         | the four TxtTemperature boxes              | 2 |
// |  16 | 146 line pressure                       | both TxtPressure boxes                     | 3 |
// |  32 | 260 special function                    | LblSpecialFNResult                         | 6 |
// | 256 | Q, measured (viscometer only)           | TxtQ                                       | 0 |
// |  64 | 289, then 403 (and 290 when 403 = 290)  | LblDynViscosityResult, TxtDynViscosity     | 4 |
// | 128 | 291 referred viscosity, after 2 s       | LblBaseViscosityResult (viscometer only)   | 4 |
// Bits 64 and 128 are viscometer-only too. A reading that fails shows the
// empty text, never a number the unit did not report.
#include <QString>
#include <cstdint>

// Where the readings go; the verification window paints each one at once.
class VerifyReadingsView {
 public:
  enum class Field {
    TxtLineDensity,
    LblLineDensityResult,
    TxtBaseDensity,
    LblBaseDensityResult,
    TxtTimePeriod,
    TxtTemperature,  // all four boxes
    TxtPressure,     // both boxes
    LblSpecialFNResult,
    TxtQ,
    LblDynViscosityResult,
    TxtDynViscosity,
    LblBaseViscosityResult,
  };
  virtual ~VerifyReadingsView() = default;
  // Shows "Updating..." in place of the entry notice, or the notice again.
  virtual void ShowUpdating(bool updating) = 0;
  virtual void Show(Field field, const QString& text) = 0;
};

// Hourglass and "Updating...", a 2 s pause that processes window events, the
// readings of the mask in the order of the table, then the notice and the
// default pointer again (also when the mask selects nothing).
void RefreshVerifyValues(int32_t mask, VerifyReadingsView& view);
