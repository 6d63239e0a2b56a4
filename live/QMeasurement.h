#pragma once
// The Q measurement of the diagnostics: the button that starts or cancels it
// (or, on a viscometer, shows the unit's Q at once) and the once-a-second
// step that follows it until the unit has a result, drops the request,
// fails, or 30 s pass. Plain logic; the diagnostics window applies the texts.
#include <QString>
#include <functional>
#include <optional>

// What the window shows after a step. An absent text leaves its control as it is.
struct QMeasurementTexts {
  std::optional<QString> result;     // LblQ
  std::optional<QString> liveFrame;  // FraLive's caption
};

// The Q button. `pressOtherOKs` closes the status, working-copies and
// verification windows before a measurement starts or is cancelled.
QMeasurementTexts PressQButton(const std::function<void()>& pressOtherOKs);

// How long a cancel waits for the unit to end its diagnostics, by the clock.
constexpr int kCancelWaitMs = 10000;

// One step of a running measurement, after the whole-second wait: whether
// the measurement has finished, and the result text to show. `random` gives
// the r of the simulated result.
struct QPollStep {
  bool finished = false;
  std::optional<QString> result;
};
QPollStep StepQMeasurement(const std::function<double()>& random);

// Ends a running measurement: the flag cleared, the request bit of register
// 22 released and the pointer back to normal.
void EndQMeasurement();
// The result text to show at the end given the one shown now
// ("Calculating..." becomes "Stopped").
QString FinishedQText(const QString& shown);
// Both: ends the measurement and gives the text to show.
QString FinishQMeasurement(const QString& shown);
