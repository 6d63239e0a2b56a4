#pragma once
// The Linux devices behind the port names COM1 to COM8, and why one does not open.
#include <QString>

namespace SerialPorts {

// "COMn": $VARNEL_COMn, else win.ini [ports] COMn when it names a path, else
// /dev/ttyS(n-1). "\\.\COMn" is the same port. Anything else is used as given.
QString DevicePath(const QString& portName);

// A pseudo-terminal, not a serial line: bytes cross it at once, whatever
// its baud rate, so its far end alone decides when a reply comes.
bool IsPseudoTerminal(const QString& devicePath);

// The system's reason for an error number as the user reads it: a refused
// access also names the group that grants it.
QString DescribeFailure(int error);

// "<device>: <reason>" for a device that does not open for exclusive use now;
// just "<device>" when it does.
QString OpenFailure(const QString& devicePath);

}  // namespace SerialPorts
