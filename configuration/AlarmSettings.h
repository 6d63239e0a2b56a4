#pragma once
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

// The alarm settings of the connected unit, without the alarm window's
// widgets: the coverage word (register 29), the untriggered level (28) and
// the user-defined range (variable 184, low 186, high 185).

constexpr int16_t kUntriggeredLevelRegister = 28;
constexpr int16_t kAlarmCoverageRegister = 29;
constexpr int16_t kUserAlarmVariableRegister = 184;
constexpr int16_t kUserAlarmHighRegister = 185;
constexpr int16_t kUserAlarmLowRegister = 186;

// Coverage bit values.
constexpr int16_t kCoverageOutputs[3] = {0x1, 0x2, 0x4};
constexpr int16_t kCoverageGeneral = 0x8;
constexpr int16_t kCoverageUserRange = 0x10;

// Takes the coverage word as read from register 29 (its low 16 bits) into
// gAlarmCoverage; a failed read (an empty value) leaves the word marked as
// not read, so that nothing built on it is written to the unit.
void TakeAlarmCoverage(const QVariant& register29);

// The coverage handlers. Each changes only its own bits of gAlarmCoverage
// and writes the whole word to register 29. When the word was not read from
// the connected unit they change and write nothing, say so, and return false.
bool SetGeneralCoverage(bool covered);
// Bits 1, 2 and 4 rebuilt from the three boxes, whichever was clicked.
bool SetOutputCoverage(const std::array<bool, 3>& covered);

// "User-defined range" ticked or cleared. Ticking reads register 184
// quietly: when it yields nothing the range is refused with its message and
// the coverage stays as it was (still written). The result says whether the
// coverage was written and what the user-range row becomes.
struct UserRangeSwitch {
  bool written = false;
  bool refused = false;     // the box goes back to unticked
  bool rowEnabled = false;  // DisableUserAlarmControls(!rowEnabled)
};
UserRangeSwitch SwitchUserRange(bool ticked);

// The user alarm variable chosen by its text: register 184, then the user
// range's units and its low and high boxes follow. True when written.
bool ChooseUserAlarmVariable(const QString& text);

// Accepted low (186) and high (185) settings.
void WriteUserAlarmLow(double value);
void WriteUserAlarmHigh(double value);
