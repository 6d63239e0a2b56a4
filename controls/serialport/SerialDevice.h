#pragma once
// The serial device under the control: port names, line settings in raw
// termios mode, exclusive opening and bounded writes.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "controls/serialport/LineTermios.h"

namespace kssc {

// "COMn": $VARNEL_COMn, else win.ini [ports] COMn when it names a path, else
// /dev/ttyS(n-1). "\\.\COMn" is the same port. Anything else is used as given.
QString ResolvePortName(const QString& name);

// Opens `path` for exclusive use (flock) without becoming its controlling
// terminal, in non-blocking mode, and applies `settings`. -1 when the device
// cannot be opened, is held by another, or refuses the settings.
int OpenSerialDevice(const QString& path, const LineSettings& settings);

// Raw mode with the given line settings, no flow control, DTR off and RTS as asked.
bool ApplyLineSettings(int fd, const LineSettings& settings);

// A rate without a termios constant (14400, 56000, 128000, 256000).
bool SetCustomBaudRate(int fd, int baudRate);

// Writes every byte unless the device stays unable to take more for
// `timeoutMs` in a row; then unsent output is discarded. The result is 0, or
// the error number when the device itself failed (EIO, ENXIO, ENODEV; a
// hang-up or a device error seen by poll counts as EIO); other errors are not reported.
int WriteAll(int fd, const uint8_t* data, size_t length, int timeoutMs);

// Whether an error number says that the device has gone.
bool IsDeviceGone(int error);

}  // namespace kssc
