#pragma once
// The health check: a timed test of the connected transducer in air. It
// samples the time period(s) and the temperature once a second, 20 samples a
// series, reports their stability, reads the coil pickup, measures Q, takes
// the line density as the air density and computes the air point check; then
// the engineer may make a register dump, which gets the report at its front.
//
// The run keeps its results in the window's value labels (the report reads
// them back) and its samples in HealthCheckSeries(). It yields to window
// events after every reading and while it waits, so the window's ABORT, the
// dump window and the main window stay usable.
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

#include "registertools/HealthCheckDump.h"

namespace HealthCheck {

constexpr int kSamples = 20;
using Samples = std::array<QVariant, kSamples>;

// The value labels of the health-check window that the run fills.
enum class Label { TimePeriodA, TPAStab, TimePeriod, TPstab, Temperature, TempUnits, TempStab, Pickup, Q, AirDensity, AirCheck };

// The samples of the last run: time period A (two-period units), time period
// B or the single period, and the temperature. A failed read is empty.
struct Series {
  Samples a;
  Samples b;
  Samples t;
};
Series& LastSeries();

// Units with time periods A and B: the Veltrix units other than types 0 and 6.
bool IsTwoPeriodUnit();

// Half the spread of the samples that were read, rounded half up: in ns for
// time periods in µs, in hundredths of a degree (two decimals, the user's
// decimal symbol) for temperatures. Empty when no sample was read.
QString TimePeriodStability(const Samples& samples);
QString TemperatureStability(const Samples& samples);

// The air point check in µs, τ + K19 (T − 20) / (K1 + 2 K2 τ); nullopt when
// the denominator is zero.
std::optional<double> AirPointCheck(double tau, double celsius, double k1, double k2, double k19);

// What the run needs of its window.
class View {
 public:
  virtual ~View() = default;
  virtual void SetCaption(Label label, const QString& text) = 0;
  virtual QString Caption(Label label) const = 0;
  virtual void SetStatus(const QString& text) = 0;
  virtual void SetOkCaption(const QString& text) = 0;
};

// The run's reach outside the windows; tests replace them.
struct Device {
  std::function<QVariant(int16_t)> read;  // a register's value, empty when the read fails
  std::function<float()> measureQ;        // 0 when no measurement was made
};
Device LiveDevice();

// Whether a run is going on (a second health-check command must not start one).
bool Running();

// The whole run, from the ABORT caption to the final clean-up. The report is
// written through `prependReport` (the dump file's name); it says whether it
// was written.
void PerformHealthCheck(View& view, DumpWindow& dump, const Device& device,
                        const std::function<bool(const QString&)>& prependReport);

}  // namespace HealthCheck
