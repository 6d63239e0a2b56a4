#pragma once
// What the diagnostics window shows, decided without the window: its layout
// for the connected unit and the texts of one value refresh.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The time periods A and B (registers 286 and 287) in place of the single
// time period (261). One decision for the layout and the refresh, so that a
// caption never stands beside another register's value.
bool HasTwoTimePeriods();

struct DiagnosticsLayout {
  QString timePeriodCaption;  // Label50
  bool timePeriodB = false;   // Label51B and lblTPB
  bool qControls = false;     // fraDoQ, BtnDoQ, LblQ, BtnWorking, BtnVerify
  bool trapColumn = false;    // lblTrappedHeading and the three trap lamps
  int liveFrameLeft = 64;     // FraLive, pixels from the window's left edge
  bool cycleTime = false;     // lblCalcCycleTimeLegend and lblCalcCycleTime
};

// The layout for the connected unit (type, family, software version and the
// registers it supports).
DiagnosticsLayout DecideDiagnosticsLayout();

// In simulation each shown value is scattered by a factor from 0.99 up to,
// not including, 1.02; r is uniform in [0, 1).
double ScatterFactor(double r);

// The trap lamps A, B and AB lit by a status value.
std::array<bool, 3> TrapLampsLit(uint32_t status);

// A calculation cycle time in milliseconds as seconds: 500 gives "0.5",
// 1234 "1.234", in the program's decimal symbol.
QString CycleTimeText(int32_t milliseconds);

// One refresh of the diagnostics values. A text that is absent leaves its
// label as it is.
struct DiagnosticsReadings {
  QString timePeriod;
  std::optional<QString> timePeriodB;
  QString resistance;
  QString pickup;
  std::optional<QString> cycleTime;
  std::optional<uint32_t> status;  // for the trap lamps
};

// Reads the values (from the register pool where pooled); `random` gives the
// r of each scatter factor in simulation. A failed pool refresh shows
// "<Exception>" in every value.
DiagnosticsReadings ReadDiagnosticsValues(const std::function<double()>& random);

// The activity picture's next frame (0 to 5), kept in gActivityFrame.
int16_t NextActivityFrame();
