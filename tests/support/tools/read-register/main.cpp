// Reads one register through the serial-port control, the way the program
// does, and prints its value.
//
//   read-register PORT SLAVE REGISTER
//
// PORT is the COM port number (its device comes from $VARNEL_COMn). Prints
// "waiting" once the request is on its way, then the value. Exit status 0
// when the read succeeded, 1 when it failed, 2 on bad arguments.
#include <cstdio>

#include <QCoreApplication>

#include "base/Globals.h"
#include "device/CCommsManager.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: read-register PORT SLAVE REGISTER\n");
    return 2;
  }
  gPortOpen = false;
  CCommsManager comms;
  comms.Init();
  if (!comms.OpenPort(static_cast<int16_t>(args[0].toInt()))) {
    std::fprintf(stderr, "read-register: the port did not open\n");
    return 1;
  }
  std::printf("waiting\n");
  std::fflush(stdout);
  comms.SetDeviceSlaveAddress(static_cast<uint8_t>(args[1].toInt()));
  CCommsManager::ValueArray value{0};
  const bool ok = comms.EstablishDeviceByteOrderAndRegSize() &&
                  comms.ReadRegisters(comms.GetDeviceSlaveAddress(), static_cast<int16_t>(args[2].toInt()), 1, value);
  if (ok) std::printf("%lld\n", value[0].toLongLong());
  std::fflush(stdout);
  comms.ClosePort();
  return ok ? 0 : 1;
}
