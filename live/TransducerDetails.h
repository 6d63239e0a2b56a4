#pragma once
// The identity of the connected unit, read value by value for the transducer
// details window. Nothing is written to the device.
#include <QString>
#include <QVariant>
#include <functional>

namespace TransducerDetails {

enum class Field { Serial, Type, FullPartNum, FirstCal, LastCal, SoftVer, SoftwareType, HardwareType, HARTAddress,
                   HARTAssembly };

// Which optional rows the connected unit has; decided without reading a value.
struct Rows {
  bool hart = false;        // polling address and assembly number
  bool partNumber = false;  // full part number
};
Rows VisibleRows();

// Reads the values in the window's order and hands each to `show` as soon
// as it is read (a failed read shows the empty text). Tests the stop request
// between values; false when it stopped the read (the caller tells the user).
// `read` gives a register's value, empty when the read fails.
bool Read(const std::function<void(Field, const QString&)>& show, const std::function<QVariant(int16_t)>& read);

}  // namespace TransducerDetails
