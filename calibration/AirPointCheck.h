#pragma once
// The air point check: a figure the tool computes itself from the unit's
// working density factors, its time period and its temperature:
//   tau + K19 * (T - 20) / (K1 + 2 * K2 * tau), T in degrees Celsius.
#include <QString>
#include <optional>

struct AirPointInputs {
  double k1 = 0;
  double k2 = 0;
  double k19 = 0;
  double tau = 0;          // time period, microseconds
  double temperature = 0;  // in the unit's temperature units
  bool fahrenheit = false;
};

// nullopt when the division fails: a zero denominator, or a result too
// large to represent.
std::optional<double> AirPointCheck(const AirPointInputs& inputs);

// Reads K1 (129), K2 (130), K19 (132), the time period (287 on a unit with
// two time periods, 261 on one with one), the temperature (259) and the temperature units (5,
// 33 = Fahrenheit), in this order, and gives the caption of the result: the
// check to at most three decimals followed by " µs". A failed division shows
// the "Calculation Failure" box and gives the empty caption; so does, without
// a box, any input that could not be read.
QString AirPointCheckCaption();
